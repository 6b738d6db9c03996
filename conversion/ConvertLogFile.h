// One conversion run: a log split into one message file per posted message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "file/FileFailure.h"
#include "mail/MaildirNames.h"
#include "messages/Message.h"
#include "messages/MessageNames.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

// What one run is asked to do.
struct ConversionRequest {
  std::filesystem::path logPath;
  // Created (one level) when missing.
  std::filesystem::path outputFolder;
  // The subject prefix template as the person typed it (UTF-8); empty for
  // none. The classic form writes it in code page 932.
  std::string prefix;
  MailEncoding encoding = MailEncoding::ShiftJis;
  MailFormat format = MailFormat::Eml;
  // Tells this log's message ids from another's (UTF-8 form); empty: taken
  // from the log's file name.
  std::string logId{};
  // Called as the log is read, with the bytes read so far and the log's size
  // (0 when unknown); returning false stops the run (Cancelled).
  std::function<bool(std::uint64_t read, std::uint64_t size)> progress{};
  // Longest part of a line held in memory; the rest of a longer line is
  // copied or skipped in pieces. Tests make it small.
  std::size_t heldLineLength = 64 * 1024;
  // Auto: found from the log's start.
  InputEncoding inputEncoding = InputEncoding::Auto;
  // Names the messages across the logs of one log id; null: this log alone.
  MessageNaming* naming = nullptr;
  // Names the mbox file; empty: the log's file name.
  std::filesystem::path mboxStem{};
  // Whether the run puts what it wrote on the disk before it says so; a run
  // over many logs does it once at its end.
  bool syncToDisk = true;
  // Whether the run holds the output folder's lock; a run over many logs
  // that holds it already does not.
  bool lockFolder = true;
  // Where the messages of the Maildir are now; null: looked up for this log.
  const MaildirNames* maildirNames = nullptr;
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
};

// The input holds no message: no header line followed by a date line.
struct NotALog {};

// The progress callback stopped the run; the message being written was
// removed, the `count` before it are whole.
struct Cancelled {
  std::size_t count = 0;
};

using ConversionResult = std::variant<MessagesWritten, NotALog, BadDate, IoFailure, Cancelled>;

// Converts the log of `request` into message files. Every outcome the run
// can meet comes back as the result; the caller decides what to tell whom.
ConversionResult ConvertLogFile(const ConversionRequest& request);

}  // namespace pelavoro
