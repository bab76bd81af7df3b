// The log's stand-ins: a file held in memory, and a log that keeps each line as it would be
// written, so that tests look at exactly the bytes a user would find in the file.
#pragma once

#include "core/log.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

class MemoryLogFile final : public core::LogFile {
public:
    std::string current;
    std::string older;
    int rotationCount = 0;
    bool failRotate = false;
    bool failAppend = false;

    std::uint64_t Size() override { return current.size(); }
    void Append(std::string_view line) override {
        if (failAppend)
            throw std::runtime_error("disk full");
        current += line;
    }
    void Rotate() override {
        if (failRotate)
            throw std::runtime_error("held open");
        older = std::move(current);
        current.clear();
        ++rotationCount;
    }
};

// Every line the program would write, whole, at a fixed time.
class MemoryLog final : public core::Log {
public:
    std::vector<std::string> lines;

    void Write(std::string_view subsystem, std::u16string_view event) noexcept override {
        lines.push_back(core::FormatLogLine(0, subsystem, event));
    }
    // The lines of one subsystem that contain `part`.
    std::size_t CountLines(std::string_view subsystem, std::string_view part) const {
        const std::string prefix = " " + std::string(subsystem) + " ";
        std::size_t count = 0;
        for (const std::string& line : lines)
            if (line.find(prefix) != std::string::npos && line.find(part) != std::string::npos)
                ++count;
        return count;
    }
    bool Contains(std::string_view part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace fake
