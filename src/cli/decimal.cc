#include "cli/decimal.h"

#include <algorithm>
#include <string>

namespace kn::cli {
namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

CLI::Validator Decimal() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value.empty()) return "the value is empty: give a decimal number";
        if (!AllDigits(value)) {
          return "\"" + value + "\" is not a decimal number (digits 0 to 9 only)";
        }
        // What CLI11 then converts has no leading zero to read as octal.
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        return "";
      },
      "", "decimal");
}

CLI::Validator NotEmpty() {
  return CLI::Validator(
      [](std::string& value) -> std::string { return value.empty() ? "the value is empty" : ""; },
      "", "not empty");
}

std::optional<DecimalFraction> ParseDecimalFraction(std::string_view text, int max_decimals) {
  // Enough digits for any factor a command line needs, and no overflow.
  constexpr size_t kMaxDigits = 18;
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;
  if (fraction.size() > static_cast<size_t>(max_decimals)) return std::nullopt;
  if (!AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
  std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
  if (significant.size() + fraction.size() > kMaxDigits) return std::nullopt;
  DecimalFraction result{0, 1};
  for (char c : whole) result.numerator = result.numerator * 10 + static_cast<uint64_t>(c - '0');
  for (char c : fraction) {
    result.numerator = result.numerator * 10 + static_cast<uint64_t>(c - '0');
    result.denominator *= 10;
  }
  return result;
}

}  // namespace kn::cli
