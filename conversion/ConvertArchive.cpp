#include "conversion/ConvertArchive.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "file/PathText.h"
#include "mail/OutputFolder.h"
#include "mail/StandardHeader.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

struct FoundLog {
  std::filesystem::path path;
  bool inFolder = false;  // found in a folder: one that is no log is skipped
  std::uint64_t size = 0;
};

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool SamePlace(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

// Every file under `folder` in name order, but for the output folder's
// (which may lie inside it). A folder that cannot be read is a failure.
void FindLogsIn(const std::filesystem::path& folder, const std::filesystem::path& output,
                std::vector<FoundLog>& logs, std::vector<LogOutcome>& failed) {
  std::vector<FoundLog> found;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(folder, error);
  const std::filesystem::recursive_directory_iterator end;
  for (; !error && walk != end; walk.increment(error)) {
    const std::filesystem::directory_entry& entry = *walk;
    std::error_code typeError;
    if (entry.is_directory(typeError)) {
      if (SamePlace(entry.path(), output)) walk.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file(typeError)) continue;
    std::error_code sizeError;
    const std::uintmax_t size = entry.file_size(sizeError);
    found.push_back({entry.path(), true, sizeError ? 0 : static_cast<std::uint64_t>(size)});
  }
  if (error) {
    const std::filesystem::path where = walk == end ? folder : walk->path();
    failed.push_back({folder, IoFailure{FileAction::OpenFolder, where, error.value()}});
  }
  std::sort(found.begin(), found.end(), [](const FoundLog& a, const FoundLog& b) {
    return a.path.generic_u8string() < b.path.generic_u8string();
  });
  logs.insert(logs.end(), found.begin(), found.end());
}

// Names of the places the logs' messages go, one per log: the log's name,
// "-2", "-3", ... for a name taken already.
class PlaceNames {
 public:
  std::string Take(const std::filesystem::path& log) {
    const std::string stem = PathText(log.stem());
    std::string name = stem;
    for (std::uint32_t k = 2; taken_.contains(Key(name)); ++k) {
      name = stem + "-" + DecimalText(k);
    }
    taken_.insert(Key(name));
    return name;
  }
  void Give(const std::string& name) { taken_.erase(Key(name)); }

 private:
  // Windows tells no names apart by case.
  static std::string Key(const std::string& name) {
#ifdef _WIN32
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return key;
#else
    return name;
#endif
  }

  std::set<std::string> taken_;
};

// The log id each log's messages are named under.
std::string LogIdOf(const ConversionRequest& each, const std::filesystem::path& log) {
  return each.logId.empty() ? DefaultLogId(log) : EscapedIdText(each.logId);
}

}  // namespace

bool IsSingleLog(const std::vector<std::filesystem::path>& inputs) {
  return inputs.size() == 1 && !IsFolder(inputs.front());
}

ArchiveSummary ConvertArchive(const ArchiveRequest& request) {
  const ConversionRequest& each = request.each;
  ArchiveSummary summary;
  summary.outputFolder = each.outputFolder;
  summary.format = each.format;
  summary.encoding = each.encoding;

  std::vector<FoundLog> logs;
  for (const std::filesystem::path& input : request.inputs) {
    if (IsFolder(input)) {
      FindLogsIn(input, each.outputFolder, logs, summary.failed);
    } else {
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(input, error);
      logs.push_back({input, false, error ? 0 : static_cast<std::uint64_t>(size)});
    }
  }

  // Logs of one log id share their message names; a log id's names are
  // kept only while a log of it is still to come.
  std::unordered_map<std::string, std::size_t> lastLogOfId;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::string id = LogIdOf(each, logs[i].path);
    auto [entry, first] = lastLogOfId.try_emplace(id, i);
    if (!first) entry->second = i;
  }
  std::unordered_map<std::string, std::unique_ptr<SharedMessageNames>> shared;

  ArchiveProgress progress;
  progress.logs = logs.size();
  for (const FoundLog& log : logs) progress.bytes += log.size;

  try {
    CreateFolderIfMissing(each.outputFolder);
  } catch (const IoFailureError& failure) {
    summary.logs = logs.size();
    summary.failed.push_back({each.outputFolder, failure.Failure()});
    return summary;
  }

  PlaceNames places;
  for (std::size_t i = 0; i < logs.size() && !summary.cancelled; ++i) {
    const FoundLog& log = logs[i];
    ConversionRequest one = each;
    one.logPath = log.path;
    one.syncToDisk = false;
    const std::string place = each.format == MailFormat::Maildir ? "" : places.Take(log.path);
    if (each.format == MailFormat::Eml) one.outputFolder = each.outputFolder / PathFromUtf8(place);
    if (each.format == MailFormat::Mbox) one.mboxStem = PathFromUtf8(place);

    const std::string id = LogIdOf(each, log.path);
    const bool sharesId = lastLogOfId[id] != i || shared.contains(id);
    std::optional<SharedMessageNames::ForLog> naming;
    if (sharesId) {
      auto& names = shared[id];
      if (!names) names = std::make_unique<SharedMessageNames>();
      naming.emplace(*names);
      one.naming = &*naming;
    }

    const std::uint64_t before = progress.bytesRead;
    if (request.progress) {
      one.progress = [&request, &progress, before](std::uint64_t read, std::uint64_t) {
        progress.bytesRead = before + read;
        return request.progress(progress);
      };
    }
    LogOutcome outcome{log.path, ConvertLogFile(one)};
    progress.bytesRead = before + log.size;
    ++progress.logsDone;

    const auto* written = std::get_if<MessagesWritten>(&outcome.result);
    if (written == nullptr && each.format == MailFormat::Eml) {
      // A log that wrote nothing leaves no folder behind.
      std::error_code ignored;  // only an empty folder goes
      std::filesystem::remove(one.outputFolder, ignored);
    }
    if (written != nullptr) {
      ++summary.logs;
      ++summary.converted;
      summary.messages += written->count;
    } else if (std::holds_alternative<NotALog>(outcome.result) && log.inFolder) {
      // Something else kept beside the logs.
      if (!place.empty()) places.Give(place);
      summary.skipped.push_back(log.path);
      continue;
    } else if (const auto* cancelled = std::get_if<Cancelled>(&outcome.result)) {
      summary.messages += cancelled->count;
      summary.cancelled = true;
    } else {
      ++summary.logs;
      if (const auto* bad = std::get_if<BadDate>(&outcome.result)) summary.messages += bad->written;
      summary.failed.push_back(outcome);
    }
    progress.messages = summary.messages;
    if (request.logDone) request.logDone(outcome);

    if (sharesId && lastLogOfId[id] == i) {
      summary.ownIds += shared[id]->OwnIds();
      summary.repeated += shared[id]->Repeated();
      shared.erase(id);
    }
  }
  // A run that stops early still counts the names it gave.
  for (const auto& [id, names] : shared) {
    summary.ownIds += names->OwnIds();
    summary.repeated += names->Repeated();
  }

  // Once the run says the messages are written, they are on the disk.
  if (summary.messages > 0) {
    try {
      OutputFolder(each.outputFolder).SyncToDisk();
    } catch (const IoFailureError& failure) {
      summary.failed.push_back({each.outputFolder, failure.Failure()});
    }
  }
  return summary;
}

}  // namespace pelavoro
