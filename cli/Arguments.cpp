/*
 * Turns the argument list into a conversion request in one pass from left to right, sorting each
 * argument into options and positional ones. An option's value goes through a name check, then a
 * setter that either stores it in the request or returns a message. The first such message ends
 * the parse, and whatever had been filled in by then is dropped. The positional arguments are
 * split only after the loop, because which of them is the output folder is known only once all
 * have been seen. The usage text takes its choices from the same tables the setters look values up
 * in, so the two agree.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

#include "file/PathText.h"
#include "messages/MessageIds.h"
#include "options/ConversionOptions.h"

namespace pelavoro {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Sets `target` to the choice `value` names in `table`; else the problem.
template <typename Choice>
std::optional<std::string> SetChoice(std::span<const ChoiceNames<Choice>> table,
                                     std::string_view name, std::string_view value, Choice& target,
                                     bool japanese) {
  // `target` is written only after a match, so a refused value leaves the earlier choice in place.
  const std::optional<Choice> choice = ChoiceOfOption(table, value);
  if (!choice && japanese) {
    return std::string(name) + " は " + OptionList(table) + " のどれかです (" + Quoted(value) +
           " ではありません)";
  }
  if (!choice) return std::string(name) + " takes " + OptionList(table) + ", not " + Quoted(value);
  target = *choice;
  return std::nullopt;
}

// Sets the option `name` of `request` to `value`; the problem when the
// option does not take it.
std::optional<std::string> SetOption(std::string_view name, std::string_view value,
                                     ConversionRequest& request, bool japanese) {
  // An empty prefix is accepted, so "--prefix=" sets it to nothing. An option given twice keeps
  // its last value.
  if (name == "--prefix") {
    request.output.prefix = value;
  } else if (name == "--encoding") {
    return SetChoice<MailEncoding>(kMailEncodings, name, value, request.output.encoding, japanese);
  } else if (name == "--format") {
    return SetChoice<MailFormat>(kMailFormats, name, value, request.output.format, japanese);
  } else if (name == "--input-encoding") {
    return SetChoice<InputEncoding>(kInputEncodings, name, value, request.inputEncoding, japanese);
  } else if (name == "--log-id") {
    if (value.empty()) {
      return std::string(japanese ? "--log-id には空でない文字列が必要です"
                                  : "--log-id takes a text that is not empty");
    }
    // The limit applies to the escaped text, not to what was typed: by the costs the message below
    // gives, "a b" counts as 1 + 3 + 1 = 5 bytes.
    std::string escaped = EscapedIdText(value);
    if (escaped.size() > kMaxLogIdLength) {
      const std::string most = std::to_string(kMaxLogIdLength);
      return japanese
                 ? "--log-id が長すぎます: エスケープして " + most +
                       " バイトまでです (英字, 数字, \"-\", \"_\" は 1, ほかのバイトは 3 バイト)"
                 : "--log-id is too long: at most " + most +
                       " bytes once escaped (a letter, digit, \"-\" or \"_\" takes 1, any "
                       "other byte 3)";
    }
    request.logId = std::move(escaped);
  }
  return std::nullopt;
}

// Builds a fresh result, so `request` and `inputs` hold only their defaults here.
Arguments WrongUsage(std::string problem) {
  Arguments wrong;
  wrong.outcome = Arguments::Outcome::WrongUsage;
  wrong.problem = std::move(problem);
  return wrong;
}

}  // namespace

std::string UsageText(Language language) {
  if (language == Language::Japanese) {
    return "使い方: pelavoro-convert [--prefix 文字列] [--encoding " +
           OptionList<MailEncoding>(kMailEncodings) +
           "]\n"
           "                         [--format " +
           OptionList<MailFormat>(kMailFormats) +
           "] [--log-id 文字列]\n"
           "                         [--input-encoding " +
           OptionList<InputEncoding>(kInputEncodings) +
           "]\n"
           "                         ログ|フォルダ... 出力フォルダ\n"
           "(--format html はブラウザで読むページを常に UTF-8 で書きます: "
           "--encoding と --prefix は使いません)";
  }
  return "usage: pelavoro-convert [--prefix TEMPLATE] [--encoding " +
         OptionList<MailEncoding>(kMailEncodings) +
         "]\n"
         "                        [--format " +
         OptionList<MailFormat>(kMailFormats) +
         "] [--log-id TEXT]\n"
         "                        [--input-encoding " +
         OptionList<InputEncoding>(kInputEncodings) +
         "]\n"
         "                        LOG|FOLDER... OUTDIR\n"
         "(--format html writes pages to read in a browser, always in UTF-8: "
         "--encoding and --prefix are not used)";
}

Arguments ParseArguments(const std::vector<std::string>& args, Language language) {
  const bool japanese = language == Language::Japanese;
  // A name added here needs a branch in SetOption too, which returns no problem for a name it does
  // not know and would drop the value silently.
  constexpr std::string_view kValueOptions[] = {"--prefix", "--encoding", "--format", "--log-id",
                                                "--input-encoding"};
  Arguments parsed;
  std::vector<std::string_view> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // The empty check must come before `arg[0]`. A lone "-" counts as positional, and options may
    // stand between or after the logs until "--" ends them.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.outcome = Arguments::Outcome::Help;
      return parsed;
    }
    // "--name VALUE" or "--name=VALUE"
    const std::size_t equals = arg.find('=');
    // Without "=", `equals` is npos and the whole argument is the name. The first "=" splits, so
    // "--prefix=a=b" gives the value "a=b".
    const std::string_view name = arg.substr(0, equals);
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), name) ==
        std::end(kValueOptions)) {
      return WrongUsage(japanese ? Quoted(name) + " は不明なオプションです"
                                 : "unknown option " + Quoted(name));
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      // Stepping `i` here consumes the value, whatever it looks like: in "--prefix --help" the
      // prefix becomes "--help" and no help is shown.
      value = arg.substr(equals + 1);
    } else if (++i < args.size()) {
      value = args[i];
    } else {
      return WrongUsage(std::string(name) + (japanese ? " には値が必要です" : " needs a value"));
    }
    if (std::optional<std::string> problem = SetOption(name, value, parsed.request, japanese)) {
      return WrongUsage(std::move(*problem));
    }
  }
  if (positional.size() < 2) {
    if (japanese) {
      return WrongUsage(positional.empty() ? "ログと出力フォルダがありません"
                                           : "出力フォルダがありません");
    }
    return WrongUsage(positional.empty() ? "LOG and OUTDIR are missing" : "OUTDIR is missing");
  }
  // Stops one short of the end: "a.log b.log out" gives two inputs and the folder "out".
  for (std::size_t i = 0; i + 1 < positional.size(); ++i) {
    parsed.inputs.push_back(PathFromUtf8(positional[i]));
  }
  // The check above guarantees at least one input, so `front()` is valid. With several inputs,
  // this holds just the first.
  parsed.request.logPath = parsed.inputs.front();
  parsed.request.output.folder = PathFromUtf8(positional.back());
  return parsed;
}

}  // namespace pelavoro
