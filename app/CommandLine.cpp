#include "app/CommandLine.h"

#include <getopt.h>

#include <cstring>

#include "run/MainLoop.h"

namespace tarven {

namespace {

// Values of the long-only options lie above every character, so that an
// error about one of them is never taken for an unknown short option.
enum : int {
  HeadlessOption = 256,
  ScriptOption,
  TranscriptOption,
  BatchOption,
  RecordOption,
  SetOption,
  NewFolderOption,
  HelpOption,
  VersionOption
};

const option LongOptions[] = {
    {"headless", no_argument, nullptr, HeadlessOption},
    {"script", required_argument, nullptr, ScriptOption},
    {"transcript", required_argument, nullptr, TranscriptOption},
    {"batch", required_argument, nullptr, BatchOption},
    {"record", required_argument, nullptr, RecordOption},
    {"set", required_argument, nullptr, SetOption},
    {"new-folder", no_argument, nullptr, NewFolderOption},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

std::string longName(int value) {
  for (const option* o = LongOptions; o->name; ++o)
    if (o->val == value) return std::string("--") + o->name;
  return "?";
}

// "--name" or "--name=value" as typed, the option's part only.
std::string typedOption(const char* word) {
  std::string w = word;
  return w.substr(0, w.find('='));
}

std::string ambiguity(const std::string& typed) {
  const std::string prefix = typed.substr(2);
  std::string matches;
  int count = 0;
  for (const option* o = LongOptions; o->name; ++o) {
    if (std::strncmp(o->name, prefix.c_str(), prefix.size()) == 0) {
      matches += std::string(count++ ? ", --" : "--") + o->name;
    }
  }
  return count > 1 ? matches : "";
}

CommandLine fail(std::string message) {
  CommandLine c;
  c.action = CommandLine::Action::Error;
  c.error = std::move(message);
  return c;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // getopt_long reorders the words it is given, so it works on copies and
  // the caller's argv (which Qt reads later) stays as it was.
  std::vector<std::string> words = args.empty() ? std::vector<std::string>{"predprey"} : args;
  // The window system's own "-platform NAME", which people type by habit to
  // choose a platform, is left for Qt, which reads it from the real argv.
  for (std::size_t i = 1; i < words.size() && words[i] != "--";) {
    if (words[i] != "-platform") {
      ++i;
      continue;
    }
    if (i + 1 >= words.size() || words[i + 1].empty()) return fail("-platform needs a value");
    words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine c;
  optind = 0;  // a full restart of getopt's scan, whatever ran before
  opterr = 0;  // the messages below are the program's own
  for (;;) {
    const int opt = getopt_long(argc, argv.data(), ":h", LongOptions, nullptr);
    if (opt == -1) break;
    auto value = [&]() -> std::string { return optarg ? optarg : ""; };
    switch (opt) {
      case 'h':
      case HelpOption: c.action = CommandLine::Action::Help; return c;
      case VersionOption: c.action = CommandLine::Action::Version; return c;
      case HeadlessOption: c.headless = true; break;
      case NewFolderOption: c.newFolder = true; break;
      case ScriptOption:
      case TranscriptOption:
      case BatchOption:
      case RecordOption: {
        std::string v = value();
        // An empty name would silently turn the option off.
        if (v.empty()) return fail(longName(opt) + " needs a value");
        (opt == ScriptOption       ? c.script
         : opt == TranscriptOption ? c.transcript
         : opt == BatchOption      ? c.batchDir
                                   : c.record) = v;
        break;
      }
      case SetOption: {
        GivenParameter given;
        const std::string wrong = ReadModelParameter(value(), given);
        if (!wrong.empty()) return fail("--set " + wrong);
        c.parameters.push_back(given);
        break;
      }
      case ':': return fail(longName(optopt) + " needs a value");
      default:  // '?'
        if (optopt >= HeadlessOption) return fail("option " + longName(optopt) + " takes no value");
        if (optopt != 0) return fail(std::string("unknown option -") + static_cast<char>(optopt));
        {
          const std::string typed = typedOption(argv[optind - 1]);
          const std::string matches = ambiguity(typed);
          if (!matches.empty()) return fail("ambiguous option " + typed + " (" + matches + ")");
          return fail("unknown option " + typed);
        }
    }
  }
  // Words are the run time's parameters: the first selects the direct run
  // when it carries the switch, and the others are ignored, as they always
  // were (a mixed-case "/So" or a switch in second place opens the menu).
  for (int i = optind; i < argc; ++i) c.positional.push_back(argv[i]);
  return c;
}

}  // namespace tarven
