// Times the readers of outside files on the largest input each accepts, built natively and
// optimised, one reader per run so that the peak memory belongs to it:
//   g++ -std=c++20 -O2 -Isrc bench/parse_bench.cpp src/core/text.cpp src/core/ini_store.cpp \
//       src/layout/layout_csv.cpp src/i18n/translate.cpp src/i18n/language_files.cpp \
//       src/i18n/chooser.cpp -o /tmp/parse_bench
//   /usr/bin/time -v /tmp/parse_bench settings|layout|language [file]
// Without a file each reader gets a generated input of its size limit: settings.ini of 1 MiB of
// distinct keys, a layout of 8 MiB of empty lines, a language file of 16 MiB of empty lines.
#include "core/ini_store.h"
#include "i18n/chooser.h"
#include "i18n/language_files.h"
#include "i18n/translate.h"
#include "layout/layout_csv.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Generated(const std::string& kind) {
    std::string bytes;
    if (kind == "settings") {
        bytes = "[Settings]\r\n";
        for (int i = 0; bytes.size() < (1u << 20) - 32; ++i)
            bytes += "Key" + std::to_string(i) + "=1\r\n";
    } else if (kind == "layout") {
        bytes.assign(8u << 20, '\n');
    } else {
        bytes.assign(16u << 20, '\n');
    }
    return bytes;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: parse_bench settings|layout|language [file]\n");
        return 2;
    }
    const std::string kind = argv[1];
    std::string bytes;
    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        bytes = Generated(kind);
    }
    std::printf("%s: %zu bytes\n", kind.c_str(), bytes.size());

    const auto start = std::chrono::steady_clock::now();
    if (kind == "settings") {
        const auto store = core::IniStore::Parse(bytes);
        std::printf("read in %.1f ms; ", MsSince(start));
        const auto lookup = std::chrono::steady_clock::now();
        const auto value = store ? store->ReadString(u"Settings", u"Missing", u"-") : u"";
        std::printf("a missing key in %.3f ms (%zu)\n", MsSince(lookup), value.size());
    } else if (kind == "layout") {
        const auto records = layout::ReadLayout(
            bytes, [](std::string_view ansi) { return std::u16string(ansi.begin(), ansi.end()); });
        if (records)
            std::printf("read %zu records in %.1f ms\n", records->size(), MsSince(start));
        else
            std::printf("refused (more records than a desktop has windows) in %.1f ms\n",
                        MsSince(start));
    } else if (kind == "language") {
        i18n::LanguageState language;
        language.CurrentLanguageFile = u"Bench.lang.txt";
        language.LanguageLines = i18n::DecodeLanguageLines(bytes);
        std::printf("read in %.1f ms; ", MsSince(start));
        const auto lookup = std::chrono::steady_clock::now();
        const std::u16string text = i18n::Translate(language, u"Not in the file");
        std::printf("a missing text in %.3f ms; ", MsSince(lookup));
        const auto credit = std::chrono::steady_clock::now();
        const std::u16string info =
            i18n::ReadLanguageInfo(i18n::kCreditKey, language.LanguageLines);
        std::printf("the credit in %.3f ms (%zu)\n", MsSince(credit), text.size() + info.size());
    } else {
        std::fprintf(stderr, "unknown reader %s\n", kind.c_str());
        return 2;
    }
    return 0;
}
