// pelavoro-convert's command line read into a run's request.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/ConvertLogFile.h"
#include "file/FileFailure.h"

namespace pelavoro {

struct Arguments {
  enum class Outcome { Run, Help, WrongUsage } outcome = Outcome::Run;
  ConversionRequest request;
  // The logs and folders of logs named; one log alone is also `request`'s.
  std::vector<std::filesystem::path> inputs;
  // For WrongUsage: what is wrong, naming the argument at fault.
  std::string problem;
};

// The arguments after the program's name; what is wrong said in `language`.
Arguments ParseArguments(const std::vector<std::string>& args,
                         Language language = Language::English);

// The usage lines in `language`, without a final line end.
std::string UsageText(Language language = Language::English);

}  // namespace pelavoro
