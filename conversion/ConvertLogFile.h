// One conversion run: a log split into one message file per posted message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace pelavoro {

// How the messages are encoded.
enum class MailEncoding {
  ShiftJis,  // the log's bytes as they are, for the mail program of the log's time
  Utf8,      // standard Internet mail: ASCII headers, UTF-8 text
};

// How the messages are stored.
enum class MailFormat {
  Eml,      // one NNNNN.eml file per message, CR LF
  Mbox,     // one LOGSTEM.mbox file (mboxrd), LF
  Maildir,  // the output folder as a Maildir, LF
};

// The encoding of the log itself.
enum class InputEncoding { Auto, ShiftJis, EucJp, Utf8, Iso2022Jp };

// The form a log was found in.
struct InputForm {
  InputEncoding encoding = InputEncoding::ShiftJis;
  bool lineFeedEnds = false;  // lines end in LF alone: each LF becomes CR LF
  bool byteOrderMark = false;
};

// What one run is asked to do.
struct ConversionRequest {
  std::filesystem::path logPath;
  // Created (one level) when missing.
  std::filesystem::path outputFolder;
  // The subject prefix template in code page 932; empty for none.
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
  // Told the form of the log once it is known, before the first line.
  std::function<void(const InputForm&)> inputFormFound{};
};

// The run wrote messages (at least one).
struct MessagesWritten {
  std::size_t count = 0;
  std::filesystem::path folder;
  MailFormat format = MailFormat::Eml;
  MailEncoding encoding = MailEncoding::ShiftJis;
  // Where they are: the output folder, or the mbox file.
  std::filesystem::path written{};
};

// The input holds no message: no header line followed by a date line.
struct NotALog {};

// A date line whose date text is no real date or time stopped the run before
// that message's file; earlier message files are complete.
struct BadDate {
  std::string dateText;  // the 14 bytes of the date line, code page 932
  std::string messageNumber;
  std::uint64_t lineNumber = 0;  // of the date line in the log, from 1
};

// A file of the run could not be opened, created, read, written or closed.
struct IoFailure {
  std::string action;  // "cannot open", "cannot create", ...
  std::filesystem::path path;
  int error = 0;  // the system's error number (errno on Linux); 0: none, `action` says why
};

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
