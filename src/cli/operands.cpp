#include "cli/operands.h"

#include <cstring>
#include <string>

namespace zaltro::cli {

namespace {

// How the parser takes an argument (its classifier).
enum class Kind { Mark, Terminator, Command, Long, Short, Plain };

// The parser's own splits of "--name[=value]" and "-n[rest]".
bool StartsOption(char c) { return c != '-' && c != '!' && c != ' ' && c != '\n'; }
bool SplitLong(const std::string& t, std::string& name, std::string& value) {
  if (t.size() <= 2 || t[0] != '-' || t[1] != '-' || !StartsOption(t[2])) return false;
  const size_t eq = t.find('=');
  name = t.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  value = eq == std::string::npos ? "" : t.substr(eq + 1);
  return true;
}
bool SplitShort(const std::string& t, std::string& name, std::string& rest) {
  if (t.size() <= 1 || t[0] != '-' || !StartsOption(t[1])) return false;
  name = t.substr(1, 1);
  rest = t.substr(2);
  return true;
}

// One walk over argv, as the parser goes: once to see whether anything can be taken,
// once more to take it.
class Walk {
 public:
  Walk(const CLI::App& app, const std::vector<std::string>& commands, const std::string& positional, int argc,
       char** argv)
      : app_(app), commands_(commands), positional_(positional), argc_(argc), argv_(argv) {}

  // How many arguments the walk took.
  int Taken() const { return count_; }

  // False when the walk meets what it does not follow as the parser does. taken (and
  // kept, the arguments left for the parser) only on the walk that takes them.
  bool Run(std::vector<std::string_view>* taken, int* kept) {
    taken_ = taken;
    kept_ = kept;
    if (kept_) *kept_ = 1;
    // Up to the command's name: the global options, which take nothing from the command.
    while (!Empty()) {
      const std::string t = Peek();
      if (t == "--") return false;  // after it the parser finds commands otherwise
      if (IsCommand(t)) break;
      if (!Step(app_, nullptr)) return false;
    }
    if (Empty()) return true;
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : app_.get_subcommands({}))
      if (sub->check_name(Peek())) command = sub;
    Keep();
    inCommand_ = true;
    bool ours = false;
    for (const std::string& c : commands_) ours = ours || command->check_name(c);
    for (const CLI::Option* o : command->get_options([](const CLI::Option* o) { return o->get_positional(); }))
      positionals_.push_back({o, 0, 0, ours && o->check_name(positional_)});
    // The command's arguments. Past a "--" or "++" that ends the command, what is left is
    // the program's to refuse, and nothing more is taken.
    while (!Empty()) {
      if (!Step(*command, command)) return false;
      if (ended_) break;
    }
    while (!Empty()) Keep();
    return true;
  }

 private:
  struct Positional {
    const CLI::Option* Option;
    int Count;  // as the parser counts it with every argument in place
    int Left;   // as it counts it without the ones taken
    bool Taken;
  };

  bool Empty() const { return pending_.empty() && next_ >= argc_; }
  // The next argument: the rest of a cluster of flags, or the next of argv.
  std::string Peek() const { return pending_.empty() ? std::string(argv_[next_]) : pending_; }
  size_t Remaining() const { return static_cast<size_t>(argc_ - next_) + (pending_.empty() ? 0 : 1); }
  // The next argument goes to the parser: argv's is kept (a cluster's rest came from one already kept).
  void Keep() {
    if (!pending_.empty()) {
      pending_.clear();
      return;
    }
    if (kept_) argv_[(*kept_)++] = argv_[next_];
    ++next_;
  }
  // The next argument, argv's own (never a cluster's rest), goes to the operands.
  void Take() {
    if (taken_) taken_->emplace_back(argv_[next_]);
    ++count_;
    ++next_;
  }
  bool IsCommand(const std::string& t) const {
    for (const CLI::App* sub : app_.get_subcommands({}))
      if (sub->check_name(t)) return true;
    return false;
  }

  // How the parser at level takes t.
  Kind Recognize(const CLI::App& level, const std::string& t) const {
    std::string name, rest;
    if (t == "--") return Kind::Mark;
    // Once a command is read, no other is: the program takes one (require_subcommand).
    if (!inCommand_ && IsCommand(t)) return Kind::Command;
    if (SplitLong(t, name, rest)) return Kind::Long;
    if (SplitShort(t, name, rest)) {
      if (name[0] >= '0' && name[0] <= '9' && !level.get_option_no_throw("-" + name)) return Kind::Plain;
      return Kind::Short;
    }
    // "++" ends a command (a level with a name and a parent).
    if (t == "++" && level.get_parent() && !level.get_name().empty()) return Kind::Terminator;
    return Kind::Plain;
  }

  size_t RequiredPositionalsLeft() const {
    size_t left = 0;
    for (const Positional& p : positionals_) {
      const int min = p.Option->get_items_expected_min();
      if (p.Option->get_required() && min > 0 && p.Count < min) left += static_cast<size_t>(min - p.Count);
    }
    return left;
  }
  bool PositionalsLeft(bool withoutTaken) const {
    for (const Positional& p : positionals_)
      if ((withoutTaken ? p.Left : p.Count) < p.Option->get_items_expected_min()) return true;
    return false;
  }

  // One step of the parser at level (the program, or command); false when the walk
  // cannot follow it.
  bool Step(const CLI::App& level, const CLI::App* command) {
    const std::string t = Peek();
    const Kind kind = positionalOnly_ ? Kind::Plain : Recognize(level, t);
    switch (kind) {
      case Kind::Mark:
        if (!pending_.empty()) return false;
        if (!PositionalsLeft(false)) {
          // The command ends here. Without the operands taken, the parser would count its
          // positionals unfilled and read on: "++" ends it the same way.
          ended_ = true;
          if (PositionalsLeft(true)) {
            static char terminator[] = "++";
            if (kept_) argv_[next_] = terminator;
          }
        } else {
          positionalOnly_ = true;
        }
        Keep();
        return true;
      case Kind::Command: return false;  // the loop up to the command stops before it
      case Kind::Terminator:
        ended_ = true;
        Keep();
        return true;
      case Kind::Long:
      case Kind::Short: return Option(level, command, kind, t);
      case Kind::Plain: break;
    }
    if (!command) {  // the program has no positionals: the parser's to refuse
      Keep();
      return true;
    }
    for (Positional& p : positionals_) {
      if (p.Count >= p.Option->get_items_expected_min() && !p.Option->get_allow_extra_args()) continue;
      ++p.Count;
      if (!p.Taken) {
        ++p.Left;
        Keep();
        return true;
      }
      if (!pending_.empty()) return false;  // part of a cluster cannot be taken out
      Take();
      return true;
    }
    Keep();  // no positional wants it: the parser's to refuse
    return true;
  }

  // An option argument and the values it takes.
  bool Option(const CLI::App& level, const CLI::App* command, Kind kind, const std::string& t) {
    std::string name, value, rest;
    if (kind == Kind::Long)
      SplitLong(t, name, value);
    else
      SplitShort(t, name, rest);
    const std::string full = (kind == Kind::Long ? "--" : "-") + name;
    // The command's own, else the program's (the commands fall through to it).
    const CLI::App* owner = &level;
    const CLI::Option* option = level.get_option_no_throw(full);
    if (!option && command && command->get_fallthrough() && command->get_parent()) {
      owner = command->get_parent();
      option = owner->get_option_no_throw(full);
    }
    Keep();
    if (!option) return true;  // unknown: the parser's to refuse, whole
    const int min = std::min(option->get_type_size_min(), option->get_items_expected_min());
    const int max = option->get_items_expected_max();
    const bool extra = option->get_allow_extra_args();
    // Options the program does not have (a value that may be left out, a bounded list)
    // are not followed.
    if ((min == 0 && max > 0) || (max >= CLI::detail::expected_max_vector_size / 16 && !extra)) return false;
    int collected = 0;
    if (max > 0 && !value.empty()) collected = 1;
    else if (max > 0 && !rest.empty()) {
      collected = 1;
      rest.clear();
    }
    while (collected < min && !Empty()) {
      if (!pending_.empty()) return false;
      Keep();
      ++collected;
    }
    if (max > collected || extra) {
      const size_t required = owner == command ? RequiredPositionalsLeft() : 0;
      while ((collected < max || extra) && !Empty() && Recognize(*owner, Peek()) == Kind::Plain) {
        if (required >= Remaining()) break;
        if (!pending_.empty()) return false;
        Keep();
        ++collected;
      }
      // A "--" right after a list of values ends the list and is passed over.
      if (!Empty() && Recognize(*owner, Peek()) == Kind::Mark) {
        if (!pending_.empty()) return false;
        Keep();
      }
    }
    // A cluster of flags: the parser reads the rest as the next argument.
    if (!rest.empty()) pending_ = "-" + rest;
    return true;
  }

  const CLI::App& app_;
  const std::vector<std::string>& commands_;
  const std::string& positional_;
  const int argc_;
  char** const argv_;
  std::vector<std::string_view>* taken_ = nullptr;
  int* kept_ = nullptr;
  int next_ = 1;
  int count_ = 0;  // arguments taken
  std::string pending_;  // the rest of a cluster of flags, read next
  std::vector<Positional> positionals_;
  bool positionalOnly_ = false;
  bool inCommand_ = false;  // the command's name was read
  bool ended_ = false;
};

}  // namespace

std::vector<std::string_view> TakeOperands(const CLI::App& app, const std::vector<std::string>& commands,
                                           const std::string& positional, int& argc, char** argv) {
  std::vector<std::string_view> taken;
  {
    Walk look(app, commands, positional, argc, argv);
    if (!look.Run(nullptr, nullptr) || look.Taken() == 0) return taken;
    taken.reserve(static_cast<size_t>(look.Taken()));
  }
  int kept = 1;
  Walk(app, commands, positional, argc, argv).Run(&taken, &kept);
  argv[kept] = nullptr;
  argc = kept;
  return taken;
}

}  // namespace zaltro::cli
