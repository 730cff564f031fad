#include "cli/help_text.h"

#include <memory>
#include <sstream>

namespace kn::cli {
namespace {

// Where the descriptions start, after the option names.
inline constexpr int kDescriptionColumn = 26;
inline constexpr int kNameIndent = 2;

}  // namespace

std::string Wrap(std::string_view text, int indent, int first_indent) {
  std::string out;
  int column = 0;
  auto start_line = [&](int spaces) {
    out.append(static_cast<size_t>(spaces), ' ');
    column = spaces;
  };
  start_line(first_indent);
  bool line_empty = true;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      out += '\n';
      start_line(indent);
      line_empty = true;
      ++i;
      continue;
    }
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \n", i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    int length = static_cast<int>(word.size());
    if (!line_empty && column + 1 + length > kHelpWidth) {
      out += '\n';
      start_line(indent);
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += length;
    line_empty = false;
    i = end;
  }
  return out;
}

namespace {

// "  NAME      description", the description in its column, wrapped; on
// the next line when the name leaves no room for it.
std::string Entry(const std::string& name, const std::string& description) {
  std::string out(kNameIndent, ' ');
  out += name;
  std::string text = Wrap(description, kDescriptionColumn, kDescriptionColumn);
  if (static_cast<int>(out.size()) + 2 > kDescriptionColumn) {
    out += '\n' + text;
  } else {
    out.append(kDescriptionColumn - out.size(), ' ');
    out += text.substr(kDescriptionColumn);
  }
  return out + "\n";
}

}  // namespace

HelpFormatter::HelpFormatter() {
  label("Positionals", "Arguments");
  label("SUBCOMMAND", "COMMAND");
  label("OPTIONS", "OPTIONS");
}

std::string HelpFormatter::make_group(std::string group, bool is_positional,
                                      std::vector<const CLI::Option*> opts) const {
  std::string out = "\n" + group + ":\n";
  for (const CLI::Option* opt : opts) out += make_option(opt, is_positional);
  return out;
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode mode) const {
  if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
  return make_description(app) + make_usage(app, name) + make_positionals(app) + Groups(app, mode) +
         make_subcommands(app, mode) + "\n" + make_footer(app);
}

std::string HelpFormatter::Groups(const CLI::App* app, CLI::AppFormatMode mode) const {
  std::string out;
  for (const std::string& group : app->get_groups()) {
    std::vector<const CLI::Option*> opts =
        app->get_options([app, mode, &group](const CLI::Option* opt) {
          return opt->get_group() == group && opt->nonpositional() &&
                 (mode != CLI::AppFormatMode::Sub || app->get_help_ptr() != opt);
        });
    if (!group.empty() && !opts.empty()) out += make_group(group, false, opts);
  }
  return out;
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  return Entry(make_option_name(opt, is_positional) + make_option_opts(opt),
               opt->get_description());
}

std::string HelpFormatter::make_option_name(const CLI::Option* opt, bool is_positional) const {
  if (is_positional) return opt->get_name(true, false);
  std::string names = opt->get_name(false, true);
  std::string out;
  for (char c : names) {
    out += c;
    if (c == ',') out += ' ';
  }
  return out;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
  // A flag takes no value; an option shows the name of its value alone.
  if (opt->get_positional() || opt->get_type_size() == 0) return "";
  return " " + opt->get_type_name();
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  const std::string& text = app->get_description();
  return text.empty() ? std::string() : Wrap(text, 0, 0) + "\n";
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  return Entry(sub->get_name(), sub->get_description());
}

void UseHelpText(CLI::App& app, const std::string& version_text) {
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_help_flag("-h,--help", "show this help and exit");
  app.set_version_flag("--version", version_text,
                       "show the version, the commit, the compiler and the libraries, and exit");
}

}  // namespace kn::cli
