// The --help of both programs, in their own words: each option with the
// name of its value (--start-tick TICKS), never the parser's type names,
// ranges or "REQUIRED"; the options in the groups they were given; every
// description wrapped to the width of a terminal.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace kn::cli {

// The width --help and the version text are wrapped to.
inline constexpr int kHelpWidth = 80;

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
  std::string make_group(std::string group, bool is_positional,
                         std::vector<const CLI::Option*> opts) const override;
  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_name(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_opts(const CLI::Option* opt) const override;
  std::string make_description(const CLI::App* app) const override;
  std::string make_subcommand(const CLI::App* sub) const override;

 private:
  // The option groups, each under its heading, one blank line before it.
  std::string Groups(const CLI::App* app, CLI::AppFormatMode mode) const;
};

// `text` wrapped at kHelpWidth columns, each line after `indent` spaces
// (the first after `first_indent`); a new line in `text` is kept.
std::string Wrap(std::string_view text, int indent, int first_indent);

// Gives `app` the formatter, the help and version flags in these words,
// and the "Commands" heading for its subcommands.
void UseHelpText(CLI::App& app, const std::string& version_text);

}  // namespace kn::cli
