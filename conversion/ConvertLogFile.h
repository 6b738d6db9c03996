// One conversion run: a log split into one message file per posted message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "file/FileFailure.h"
#include "html/HtmlOutput.h"
#include "mail/HeldOutput.h"
#include "messages/Message.h"
#include "messages/MessageNames.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

// What one run is asked to do.
struct ConversionRequest {
  std::filesystem::path logPath;
  // Where the messages go and in which form.
  OutputChoice output;
  // Tells this log's message ids from another's, escaped (EscapedIdText);
  // empty: taken from the log's file name (LogIdOf).
  std::string logId{};
  // Called as the log is read, with the bytes read so far and the log's size
  // (0 when unknown); returning false stops the run (Cancelled).
  std::function<bool(std::uint64_t read, std::uint64_t size)> progress{};
  // Called as each message begins (the one before it is then whole); a run
  // whose log has no size (a pipe) shows its progress so.
  std::function<void()> messageBegun{};
  // Longest part of a line held in memory; the rest of a longer line is
  // copied or skipped in pieces. Tests make it small.
  std::size_t heldLineLength = 64 * 1024;
  // Auto: found from the log's start.
  InputEncoding inputEncoding = InputEncoding::Auto;
  // Names the messages across the logs of one log id; null: this log alone.
  MessageNaming* naming = nullptr;
  // Names the mbox file; empty: the log's file name.
  std::filesystem::path mboxStem{};
  // The output folder of a run over many logs, which holds its lock and
  // puts it on the disk at its end; null: this run does both itself.
  const HeldOutput* heldOutput = nullptr;
  // Html: the pages of the earlier logs of the log id in a run over many
  // logs, which a reply may answer into; null: none.
  EarlierLogPages* earlierPages = nullptr;
  // Html in a run over many logs: where the log's pages go, which that run
  // puts in place at its end; null: the log's own run does.
  SiteStage* siteStage = nullptr;
};

// The run wrote messages (at least one).
struct MessagesWritten {
  std::size_t count = 0;
  std::filesystem::path folder;
  MailFormat format = MailFormat::Eml;
  MailEncoding encoding = MailEncoding::ShiftJis;
  // Where they are: the output folder, or the mbox file.
  std::filesystem::path written{};
  // The form the log was found in.
  InputForm inputForm{};
  // Html: what the site's index and search page say of the log.
  HtmlLogSummary html{};
  // Html over an earlier site: a stop came after the new pages began to go
  // in place, and was not acted on, so that the site stays whole.
  bool stopTooLate = false;
};

// The input holds no message: no header line followed by a date line.
struct NotALog {};

// The progress callback stopped the run; the message being written was
// removed, the `count` before it are whole.
struct Cancelled {
  std::size_t count = 0;
  // Html: what the site's index says of the pages of those messages.
  HtmlLogSummary html{};
  // Html over an earlier site: no page was put in place, the earlier
  // site's are as they were (`count` and `html` say nothing of the disk).
  bool earlierKept = false;
};

using ConversionResult = std::variant<MessagesWritten, NotALog, BadDate, IoFailure, Cancelled>;

// Converts the log of `request` into message files. Every outcome the run
// can meet comes back as the result; the caller decides what to tell whom.
ConversionResult ConvertLogFile(const ConversionRequest& request);

// Whether the file at `path` holds a message (a log), read only as far as
// its first one; a file that cannot be read counts as a log.
bool HoldsAMessage(const std::filesystem::path& path, InputEncoding encoding);

}  // namespace pelavoro
