#include "html/LogCollector.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "html/HtmlText.h"
#include "html/SearchText.h"
#include "html/SiteNames.h"
#include "text/Cp932Decoder.h"

namespace pelavoro {
namespace {

// The longest line before a log's first message taken for its name.
constexpr std::size_t kLongestHeading = 120;

std::string Utf8Of(std::string_view cp932) {
  std::string text;
  AppendCp932AsUtf8(text, cp932);
  return text;
}

}  // namespace

LogCollector::LogCollector(Spill& spill, std::string title, std::string_view root,
                           const EarlierLogPages* earlier)
    : spill_(spill), root_(root), earlier_(earlier) {
  records_.title = std::move(title);
}

void LogCollector::LogHeading(std::string_view line) {
  // "ＦＯＲＵＭ　ぺらぼろ会議室　#3 「雑談の部屋」 ログ": a line of the
  // length of a title, without control characters, names the log.
  if (line.size() > kLongestHeading || std::any_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t';
      })) {
    return;
  }
  std::string heading = Utf8Of(line);
  const auto blank = [&](bool atStart) {
    if (heading.empty()) return std::size_t{0};
    for (const std::string_view space : {" ", "\t", "\u3000"}) {
      if (atStart ? heading.starts_with(space) : heading.ends_with(space)) return space.size();
    }
    return std::size_t{0};
  };
  while (const std::size_t size = blank(true)) heading.erase(0, size);
  while (const std::size_t size = blank(false)) heading.resize(heading.size() - size);
  if (!heading.empty()) records_.title = std::move(heading);
}

void LogCollector::Begin(MessageHead head) {
  if (inMessage_) EndMessage();
  // Each message stands once: one an earlier log of the id had whole is
  // left out, its text passed over as text outside any message is.
  if (head.values.inEarlierLog && earlier_ != nullptr) return;
  const MessageValues& values = head.values;
  std::vector<MessageRecord>& messages = records_.messages;
  const auto index = static_cast<std::uint32_t>(messages.size());
  const std::string& stem = values.messageStem.empty() ? values.header.number : values.messageStem;
  MessageRecord record;
  record.answers =
      values.replyNumber.empty() ? kNoMessage : records_.names.Find(values.replyNumber);
  record.root = record.answers == kNoMessage ? index : messages[record.answers].root;
  record.date = PackDate(head.date);
  record.spillAt = spill_.Written();
  record.textAt = static_cast<std::uint32_t>(records_.texts.size());
  // At most the ten bytes of its header line's field.
  const std::string_view memberId = values.header.memberId;
  record.stemLength = static_cast<std::uint8_t>(stem.size());
  record.memberLength = static_cast<std::uint8_t>(memberId.size());
  records_.texts += stem;
  records_.texts += memberId;
  records_.names.Add(stem, index);

  // A subject or name the log's line cut inside a character ends before it,
  // as in mail.
  const std::string_view subjectBytes = WithoutCutCharacter(values.header.subject);
  const std::string_view nameBytes = WithoutCutCharacter(values.header.name);
  std::string subjectHtml, nameHtml;
  AppendCp932AsHtml(subjectHtml, subjectBytes, scratch_);
  if (subjectHtml.empty()) subjectHtml = "（件名なし）";
  AppendCp932AsHtml(nameHtml, nameBytes, scratch_);
  if (record.root == index) {
    record.subjectLength = static_cast<std::uint32_t>(subjectHtml.size());
    record.nameLength = static_cast<std::uint32_t>(nameHtml.size());
    records_.texts += subjectHtml;
    records_.texts += nameHtml;
  }
  messages.push_back(record);

  std::string& out = buffer_;
  out.clear();
  out += "<h2 id=\"h";
  out += stem;
  out += "\"><span class=\"no\">";
  out += stem;
  out += "</span> ";
  out += subjectHtml;
  out += "</h2>\n<dl class=\"meta\"><div><dt>名前</dt><dd>";
  out += nameHtml;
  out += "</dd></div><div><dt>ID</dt><dd>";
  if (!memberId.empty()) {
    // Its member's page lists every message of theirs in the site.
    out += "<a href=\"";
    out += root_;
    out += MemberPageName(memberId);
    out += "\">";
    AppendCp932AsHtml(out, memberId, scratch_);
    out += "</a>";
  }
  out += "</dd></div><div><dt>日時</dt><dd>";
  AppendTime(out, record.date);
  out += "</dd></div>";
  if (!values.replyNumber.empty()) {
    const std::string* page = record.answers != kNoMessage || earlier_ == nullptr
                                  ? nullptr
                                  : earlier_->Find(values.replyNumber);
    if (record.answers != kNoMessage || page != nullptr) {
      out += "<div><dt>返信先</dt><dd><a href=\"";
      if (page != nullptr) out += *page;
      // The page of an answer of this log is known as the pages are written:
      // another part of a long thread, or none.
      if (page == nullptr) messages.back().answerAt = static_cast<std::uint32_t>(out.size());
      out += "#m";
      out += values.replyNumber;
      out += "\">";
      out += values.replyNumber;
      out += "</a></dd></div>";
    } else {
      // Whether the number is in the log at all is known only at its end:
      // the words go in when the pages are put together.
      records_.unanswered.push_back(
          {index, static_cast<std::uint32_t>(out.size()), values.replyNumber});
    }
  }
  out += "</dl>\n<div class=\"text\">";
  spill_.Write(out);
  messages.back().headLength = static_cast<std::uint32_t>(out.size());

  // What the search takes of it besides its text (UTF-8): subject, name
  // and member ID, each after its length.
  out.clear();
  for (const std::string_view field : {subjectBytes, nameBytes, memberId}) {
    scratch_.clear();
    AppendCp932AsUtf8(scratch_, field);
    const auto length = static_cast<std::uint32_t>(scratch_.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out += scratch_;
  }
  spill_.Write(out);
  messages.back().searchHeadLength = static_cast<std::uint32_t>(out.size());

  // Its row in the lists of messages by date and by member.
  out.clear();
  out += subjectHtml;
  out += "</a> <span class=\"by\">";
  out += nameHtml;
  out += "</span>";
  spill_.Write(out);
  messages.back().rowLength = static_cast<std::uint32_t>(out.size());

  inMessage_ = true;
  textStarted_ = false;
  breaksPending_ = 0;
}

void LogCollector::AddLinePart(std::string_view part, bool first, bool last) {
  if (first) {
    // Empty lines before the text and after it are left out; those between
    // lines of text are kept.
    if (part.empty() && last) {
      if (textStarted_) ++breaksPending_;
      return;
    }
    if (textStarted_) {
      static constexpr std::string_view kBreaks = "\n\n\n\n\n\n\n\n";
      for (std::size_t left = breaksPending_; left > 0;) {
        const std::size_t some = std::min(left, kBreaks.size());
        spill_.Write(kBreaks.substr(0, some));
        left -= some;
      }
    }
    textStarted_ = true;
    breaksPending_ = 0;
  }
  spill_.Write(part);
  if (last) breaksPending_ = 1;
}

void LogCollector::EndMessage() {
  MessageRecord& record = records_.messages.back();
  record.textLength = spill_.Written() - record.TextAt();
  inMessage_ = false;
}

void LogCollector::Text(std::string_view lines, std::size_t) {
  // A CR only ever ends a line of the log.
  while (!lines.empty()) {
    const auto* end = static_cast<const char*>(std::memchr(lines.data(), '\r', lines.size()));
    if (end == nullptr) {
      AddLinePart(lines, true, true);
      return;
    }
    const auto length = static_cast<std::size_t>(end - lines.data());
    AddLinePart(lines.substr(0, length), true, true);
    lines.remove_prefix(std::min(lines.size(), length + 2));
  }
}

void LogCollector::Finish() {
  if (inMessage_) EndMessage();
}

void LogCollector::Stop() {
  if (!inMessage_) return;
  records_.messages.pop_back();
  inMessage_ = false;
}

}  // namespace pelavoro
