/*
 * Checks reading of the version resource from built executables: every string field of the
 * program's own resource, the first-listed translation of a fixture's resource with strings it
 * lacks left empty, the Win32Error raised when a file has no resource or does not exist, and the
 * identity and version text derived from those fields.
 */
#include "app/version_info.h"
#include "support/harness.h"
#include "win32/error.h"

#include <gtest/gtest.h>

namespace {

using app::ReadVersionData;
using testing_support::BinaryDir;

TEST(ReadVersionData, ReadsEveryFieldOfTheProgramsResource) {
    const app::TEXEVersionData data = ReadVersionData(BinaryDir() + L"panewright.exe");
    EXPECT_EQ(data.CompanyName, L"ZELTANA");
    EXPECT_EQ(data.FileDescription, L"Panewright");
    EXPECT_EQ(data.FileVersion, L"3.3.0.0");
    EXPECT_EQ(data.InternalName, L"Panewright");
    EXPECT_EQ(data.OriginalFileName, L"panewright.exe");
    EXPECT_EQ(data.ProductName, L"Panewright");
    EXPECT_EQ(data.ProductVersion, L"3.3.0.0");
    // The five fields this resource does not define come back as empty strings rather than
    // raising.
    for (const std::wstring* absent : {&data.LegalCopyright, &data.LegalTrademarks, &data.Comments,
                                       &data.PrivateBuild, &data.SpecialBuild})
        EXPECT_EQ(*absent, L"");
}

TEST(ReadVersionData, TakesTheFirstTranslationAndLeavesMissingStringsEmpty) {
    // The fixture's resource lists German first, then English with a Comments string.
    const app::TEXEVersionData data = ReadVersionData(BinaryDir() + L"fixture.exe");
    EXPECT_EQ(data.CompanyName, L"Pruefstand GmbH");
    EXPECT_EQ(data.ProductName, L"Testfenster DE");
    EXPECT_EQ(data.LegalCopyright, L"Niemand");
    EXPECT_EQ(data.OriginalFileName, L"fixture.exe");
    // Comments exists only in the second, English translation, so an empty value shows the reader
    // does not fall back to later translations.
    EXPECT_EQ(data.Comments, L"");
    EXPECT_EQ(data.PrivateBuild, L"");
    EXPECT_EQ(data.SpecialBuild, L"");
}

TEST(ReadVersionData, RaisesTheSystemsErrorForFilesWithoutAResource) {
    testing_support::TempDir dir;
    const std::wstring plain = dir.path() + L"plain.txt";
    testing_support::WriteFileBytes(plain, "not an executable");
    for (const std::wstring& file :
         {BinaryDir() + L"unit_tests.exe", plain, dir.path() + L"missing.exe"}) {
        try {
            ReadVersionData(file);
            ADD_FAILURE() << "no error for a file without a version resource";
        } catch (const win32::Win32Error& e) {
            EXPECT_NE(e.code(), 0u);
            // The message must begin with the failing call's name and be longer than that name
            // with parentheses plus the path, so it carries more than the call alone.
            EXPECT_EQ(e.message().find(L"GetFileVersionInfoSize"), 0u);
            EXPECT_GT(e.message().size(),
                      std::wstring(L"GetFileVersionInfoSize()").size() + file.size());
        }
    }
}

TEST(ProgramIdentity, ComesFromTheVersionResource) {
    const app::ProgramIdentity identity = app::ReadIdentity(BinaryDir() + L"panewright.exe");
    EXPECT_EQ(identity.CompanyName, L"ZELTANA");
    EXPECT_EQ(identity.ProductName, L"Panewright");
    EXPECT_EQ(identity.AppTitle, L"ZELTANA - Panewright");
    EXPECT_EQ(identity.VersionText, L"3.3");
    EXPECT_EQ(app::ReadVersionText(BinaryDir() + L"fixture.exe"), L"1.2");
}

} // namespace
