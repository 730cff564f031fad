// The texts of the run-time error report and the closing prompt, exactly as
// they are printed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kn::console::messages {

inline constexpr std::string_view kNewLine = "\r\n";
inline constexpr std::string_view kError = "Error 00 occurred";
inline constexpr size_t kErrorDigitsAt = 6;  // the "00" of kError
inline constexpr std::string_view kUnprintable = "Unprintable error";
inline constexpr std::string_view kIn = " in ";
inline constexpr std::string_view kModule = "module ";
inline constexpr std::string_view kModuleName = "MIRABOLE";
inline constexpr std::string_view kAtAddress = " at address ";
inline constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// The error numbers the report names; any other is unprintable.
inline constexpr std::array<uint16_t, 43> kPrintableErrors = {
    2,  3,  4,  5,  6,  7,  9,  10, 11, 13, 14, 16, 19, 20, 24, 25, 27, 40, 50, 51, 52, 53,
    54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 80};

}  // namespace kn::console::messages
