#include "app/CommandLine.h"

#include <getopt.h>

#include <cstring>

#include "run/MainLoop.h"

namespace tarven {

namespace {

// Values of the long-only options lie above every character, so that an
// error about one of them is never taken for an unknown short option.
enum : int { kHeadless = 256, kScript, kTranscript, kBatch, kRecord, kHelp, kVersion };

const option kLongOptions[] = {
    {"headless", no_argument, nullptr, kHeadless},
    {"script", required_argument, nullptr, kScript},
    {"transcript", required_argument, nullptr, kTranscript},
    {"batch", required_argument, nullptr, kBatch},
    {"record", required_argument, nullptr, kRecord},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

std::string longName(int value) {
  for (const option* o = kLongOptions; o->name; ++o)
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
  for (const option* o = kLongOptions; o->name; ++o) {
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
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine c;
  optind = 0;  // a full restart of getopt's scan, whatever ran before
  opterr = 0;  // the messages below are the program's own
  for (;;) {
    const int opt = getopt_long(argc, argv.data(), ":h", kLongOptions, nullptr);
    if (opt == -1) break;
    auto value = [&]() -> std::string { return optarg ? optarg : ""; };
    switch (opt) {
      case 'h':
      case kHelp:
        c.action = CommandLine::Action::Help;
        return c;
      case kVersion:
        c.action = CommandLine::Action::Version;
        return c;
      case kHeadless:
        c.headless = true;
        break;
      case kScript:
      case kTranscript:
      case kBatch:
      case kRecord: {
        std::string v = value();
        // An empty name would silently turn the option off.
        if (v.empty()) return fail(longName(opt) + " needs a value");
        (opt == kScript       ? c.script
         : opt == kTranscript ? c.transcript
         : opt == kBatch      ? c.batchDir
                              : c.record) = v;
        break;
      }
      case ':':
        return fail(longName(optopt) + " needs a value");
      default:  // '?'
        if (optopt >= kHeadless) return fail("option " + longName(optopt) + " takes no value");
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
