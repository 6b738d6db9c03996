#include "conversion/ConvertLogFile.h"

#include <functional>
#include <memory>
#include <new>

#include "conversion/OutputForms.h"
#include "file/FileFailure.h"
#include "file/PathText.h"
#include "log/LogInput.h"
#include "log/LogReader.h"
#include "messages/LogSplitter.h"
#include "messages/MessageIds.h"
#include "messages/MessageOutput.h"
#include "messages/NamingSink.h"
#include "messages/OutputRun.h"

namespace pelavoro {
namespace {

// Thrown by the progress callback's refusal, caught at the top of the run.
struct RunCancelled {};

// The log's bytes, with the progress callback told of every read.
class WatchedSource : public ByteSource {
 public:
  WatchedSource(FileByteSource& source, const ConversionRequest& request)
      : source_(source), progress_(request.progress), size_(source.Size()) {
    // A log that sends nothing for a while (a pipe) is asked about too.
    source.WhileWaiting([this] { Report(); });
  }

  // Whether the run is still wanted, asked without reading.
  bool StillWanted() const { return !progress_ || progress_(read_, size_); }

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = source_.Read(buffer, size);
    read_ += got;
    Report();
    return got;
  }

 private:
  // Tells the progress callback how far the run is; its refusal stops it.
  void Report() const {
    if (progress_ && !progress_(read_, size_)) throw RunCancelled{};
  }

  FileByteSource& source_;
  const std::function<bool(std::uint64_t, std::uint64_t)>& progress_;
  const std::uint64_t size_;
  std::uint64_t read_ = 0;
};

// The messages as they begin, told to the caller that asked to be told;
// everything else passes on unchanged.
class CountedSink : public MessageSink {
 public:
  CountedSink(MessageSink& sink, const std::function<void()>& begun) : sink_(sink), begun_(begun) {}
  void LogHeading(std::string_view line) override { sink_.LogHeading(line); }
  void Begin(MessageHead head) override {
    sink_.Begin(std::move(head));
    begun_();
  }
  bool InMessage() const override { return sink_.InMessage(); }
  void Text(std::string_view lines, std::size_t longestLine) override {
    sink_.Text(lines, longestLine);
  }
  void TextLine(std::string_view line) override { sink_.TextLine(line); }
  void TextPiece(std::string_view piece, bool first, bool last) override {
    sink_.TextPiece(piece, first, last);
  }
  void Finish() override { sink_.Finish(); }
  void Stop() override { sink_.Stop(); }
  void EndWholeMessage() override { sink_.EndWholeMessage(); }

 private:
  MessageSink& sink_;
  const std::function<void()>& begun_;
};

// The log as the run of its output form is given it.
LogToWrite LogToWriteOf(const ConversionRequest& request, const FileByteSource& log,
                        const WatchedSource& watched) {
  return {.path = request.logPath,
          .file = log.Identity(),
          .folder = request.output.folder,
          .id = LogIdOf(request.logPath, request.logId),
          .mboxStem = request.mboxStem.empty() ? request.logPath.stem() : request.mboxStem,
          .place = request.place,
          .index = request.index,
          .group = request.group,
          .stillWanted = [&watched] { return watched.StillWanted(); },
          .folderAboveHeld = request.folderAboveHeld};
}

// Set aside as a run starts and given back when memory runs out, so that
// the run can still remove the message it was writing and say what stayed.
constexpr std::size_t kMemoryInReserve = 64 * 1024;

// The conversion into the output folder, which is there.
ConversionResult ConvertIntoFolder(const ConversionRequest& request) {
  try {
    auto reserve = std::make_unique_for_overwrite<char[]>(kMemoryInReserve);
    FileByteSource file(request.logPath);
    WatchedSource watched(file, request);
    TranscodingSource source(watched, request.inputEncoding);
    LogReader reader(source);
    // A log alone: its form's run, chosen here, is its own.
    const std::unique_ptr<OutputRun> own =
        request.run != nullptr ? nullptr : OutputRunOf(request.output);
    OutputRun& run = request.run != nullptr ? *request.run : *own;
    const std::unique_ptr<MessageOutput> output =
        run.OutputFor(LogToWriteOf(request, file, watched));
    MessageNames ownNames;
    NamingSink named(*output, request.naming != nullptr ? *request.naming : ownNames);
    // Only a caller that asks is told of each message: the others' runs
    // pass nothing more.
    CountedSink counted(named, request.messageBegun);
    LogSplitter splitter(reader, request.messageBegun ? static_cast<MessageSink&>(counted) : named,
                         request.heldLineLength);
    // A log's failure leaves an earlier site as it was only when the log is
    // the site; over many logs, the run's end puts the whole new site in
    // place, the failed log's whole messages in it, unless it was stopped.
    const auto failureKeepsEarlier = [&] { return own && output->EarlierKept(); };
    try {
      const InputForm form = source.Form();
      SplitOutcome outcome = splitter.Run();
      if (outcome.badDate) {
        outcome.badDate->inputForm = form;
        outcome.badDate->written = outcome.count;
        outcome.badDate->earlierKept = failureKeepsEarlier();
        return *outcome.badDate;
      }
      // Header lines that were never followed by a date line make no message.
      if (outcome.count == 0) return NotALog{};
      // A stop while the messages were put together (pages): those written.
      if (const std::optional<std::size_t> written = output->StoppedAt()) {
        return Cancelled{*written, output->EarlierKept()};
      }
      bool stopTooLate = false;
      if (own) {
        const RunEnd end = own->End(false, [&watched] { return watched.StillWanted(); });
        if (end.stopped) return Cancelled{outcome.count, true};
        stopTooLate = end.stopTooLate;
      }
      return MessagesWritten{.count = outcome.count,
                             .folder = request.output.folder,
                             .format = request.output.format,
                             .encoding = request.output.encoding,
                             .written = output->WrittenTo(),
                             .inputForm = form,
                             .stopTooLate = stopTooLate};
    } catch (const RunCancelled&) {
      // The stop puts the whole messages in place, then they are summed up.
      const std::size_t whole = splitter.Stop();
      return Cancelled{whole, output->EarlierKept()};
    } catch (const IoFailureError& failure) {
      // Files with nothing to link them are taken away again, and said.
      IoFailure failed = failure.Failure();
      failed.removed = output->RemoveWhatItMade();
      failed.earlierKept = failureKeepsEarlier();
      // What stays, and where: the person knows what to convert again.
      failed.wholeMessages = output->LeaveWholeOnly();
      if (failed.wholeMessages) failed.wholeIn = output->WrittenTo();
      return failed;
    } catch (const std::bad_alloc&) {
      reserve.reset();
      // As after a stop, the whole messages stay in place.
      const std::size_t whole = splitter.Stop();
      return OutOfMemory{.written = whole, .earlierKept = failureKeepsEarlier()};
    }
  } catch (const IoFailureError& failure) {
    return failure.Failure();
  } catch (const std::bad_alloc&) {
    // Before the first message: nothing was written.
    return OutOfMemory{};
  }
}

}  // namespace

ConversionResult ConvertLogFile(const ConversionRequest& request) {
  // The output folder stays whatever the run's outcome, even empty: the
  // person finds where the run looked, as on every earlier run. A run over
  // many logs made it, and each log's own folder, before the log began: not
  // looked at again for each of them.
  if (request.run == nullptr) {
    try {
      CreateFolderIfMissing(request.output.folder);
    } catch (const IoFailureError& failure) {
      return failure.Failure();
    }
  }
  return ConvertIntoFolder(request);
}

namespace {

// Ends the reading at the first message.
class FirstMessage : public MessageSink {
 public:
  struct Found {
    LogDate date;
  };
  void Begin(MessageHead head) override { throw Found{head.date}; }
  bool InMessage() const override { return false; }
  void Text(std::string_view, std::size_t) override {}
  void TextLine(std::string_view) override {}
  void TextPiece(std::string_view, bool, bool) override {}
  void Finish() override {}
  void Stop() override {}
};

}  // namespace

bool HoldsAMessage(const std::filesystem::path& path, InputEncoding encoding) {
  try {
    FileByteSource file(path);
    TranscodingSource source(file, encoding);
    LogReader reader(source);
    FirstMessage sink;
    LogSplitter splitter(reader, sink, ConversionRequest{}.heldLineLength);
    // A first message whose date is no date still makes the file a log.
    return splitter.Run().badDate.has_value();
  } catch (const FirstMessage::Found&) {
    return true;
  } catch (const IoFailureError&) {
    return true;
  }
}

std::optional<LogDate> FirstMessageDate(const std::filesystem::path& path, InputEncoding encoding) {
  try {
    FileByteSource file(path);
    TranscodingSource source(file, encoding);
    LogReader reader(source);
    FirstMessage sink;
    LogSplitter splitter(reader, sink, ConversionRequest{}.heldLineLength);
    splitter.Run();
    return std::nullopt;
  } catch (const FirstMessage::Found& found) {
    return found.date;
  } catch (const IoFailureError&) {
    return std::nullopt;
  }
}

}  // namespace pelavoro
