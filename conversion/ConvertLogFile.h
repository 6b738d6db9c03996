// One conversion run: a log split into one message file per posted message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "file/FileFailure.h"
#include "messages/Message.h"
#include "messages/MessageNames.h"
#include "messages/OutputRun.h"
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
  // The run of the output form of a run over many logs, which writes every
  // log's messages, holds the output folder and ends the run; null: this
  // run chooses its form's run itself, for its log alone.
  OutputRun* run = nullptr;
  // In a run over many logs: the log's place in the output folder, its
  // number among the logs and the group of logs of its log id (LogToWrite).
  std::string place{};
  std::size_t index = 0;
  std::optional<std::size_t> group{};
  // The run holds the lock of the folder above the output folder too (the
  // desktop's ~EML above a log's place).
  bool folderAboveHeld = false;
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
  // Over an earlier output (a site of pages): a stop came after the new
  // one began to go in place, and was not acted on, so that it stays whole.
  bool stopTooLate = false;
};

// The input holds no message: no header line followed by a date line.
struct NotALog {};

// The progress callback stopped the run; the message being written was
// removed, the `count` before it are whole.
struct Cancelled {
  std::size_t count = 0;
  // Over an earlier output (a site of pages): nothing was put in place, the
  // earlier one is as it was (`count` says nothing of the disk).
  bool earlierKept = false;
};

// Memory ran out part way: the message being written was removed, the
// `written` before it are whole.
struct OutOfMemory {
  std::size_t written = 0;
  // Html over an earlier site: none of the new pages was put in place.
  bool earlierKept = false;
};

using ConversionResult =
    std::variant<MessagesWritten, NotALog, BadDate, IoFailure, Cancelled, OutOfMemory>;

// Converts the log of `request` into message files. Every outcome the run
// can meet comes back as the result; the caller decides what to tell whom.
ConversionResult ConvertLogFile(const ConversionRequest& request);

// Whether the file at `path` holds a message (a log), read only as far as
// its first one; a file that cannot be read counts as a log.
bool HoldsAMessage(const std::filesystem::path& path, InputEncoding encoding);

// The date of the first message of the log at `path`, read only as far as
// it; nullopt when it cannot be read, holds none, or its date is no date.
std::optional<LogDate> FirstMessageDate(const std::filesystem::path& path, InputEncoding encoding);

}  // namespace pelavoro
