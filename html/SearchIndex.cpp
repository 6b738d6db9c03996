#include "html/SearchIndex.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <queue>

#include "file/FileFailure.h"
#include "html/CodePoints.h"
#include "html/SearchText.h"
#include "html/SiteNames.h"
#include "text/ByteString.h"

namespace pelavoro {
namespace {

// An index piece holds the lists of about this many postings (a piece's
// number in a list takes a byte or two, a run of them less), so that a
// word of a few characters loads little; there are at most kMostTermPieces.
constexpr std::uint64_t kTermPiecePostings = 4096;
constexpr std::size_t kMostTermPieces = 8192;

void AppendNumber(std::string& out, std::uint32_t value) {
  while (value >= 32) {
    out += kListDigits[32 + (value & 31)];
    value >>= 5;
  }
  out += kListDigits[value];
}

// The distinct keys of one piece, each with the messages of the piece that
// hold it (a bit each), in the order first seen: open addressing over
// them, emptied by a new stamp, behind a small table of the keys the
// message being read gave last, which a text's repeated pairs mostly find
// at once.
class KeySet {
 public:
  KeySet() : recent_(kRecent, kNoKey) { Grow(1 << 14); }
  // A new piece.
  void Clear() {
    if (++stamp_ == 0) {
      for (Slot& slot : table_) slot.stamp = 0;
      stamp_ = 1;
    }
    keys_.clear();
    masks_.clear();
    NextMessage();
  }
  // The next message of the piece: the bit of its keys.
  void NextMessage() {
    if (++recentStamp_ == 0 || (recentStamp_ & kRecentStamps) == 0) {
      std::fill(recent_.begin(), recent_.end(), kNoKey);
      if (recentStamp_ == 0) recentStamp_ = 1;
    }
  }
  // `key` is in the messages `mask`.
  void Add(SearchKey key, std::uint16_t mask) {
    // A key has 42 bits; the rest tell the message.
    const SearchKey tagged = key | (static_cast<SearchKey>(recentStamp_ & kRecentStamps) << 42);
    SearchKey& recent = recent_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 52)];
    if (recent == tagged) return;
    recent = tagged;
    masks_[IndexOf(key)] |= mask;
  }
  const std::vector<SearchKey>& Keys() const { return keys_; }
  const std::vector<std::uint16_t>& Masks() const { return masks_; }

 private:
  static constexpr std::size_t kRecent = 4096;
  static constexpr std::uint32_t kRecentStamps = (1u << 22) - 1;
  static constexpr SearchKey kNoKey = ~SearchKey{0};
  struct Slot {
    std::uint32_t stamp;
    std::uint32_t index;
  };

  // Its place in keys_, which it takes when new.
  std::size_t IndexOf(SearchKey key) {
    if (2 * (keys_.size() + 1) > table_.size()) Grow(2 * table_.size());
    const std::size_t mask = table_.size() - 1;
    for (std::size_t at = SlotOf(key);; at = (at + 1) & mask) {
      Slot& slot = table_[at];
      if (slot.stamp != stamp_) {
        slot = {stamp_, static_cast<std::uint32_t>(keys_.size())};
        keys_.push_back(key);
        masks_.push_back(0);
        return slot.index;
      }
      if (keys_[slot.index] == key) return slot.index;
    }
  }
  std::size_t SlotOf(SearchKey key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
  }
  void Grow(std::size_t size) {
    table_.assign(size, {0, 0});
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      std::size_t at = SlotOf(keys_[i]);
      while (table_[at].stamp == stamp_) at = (at + 1) & mask;
      table_[at] = {stamp_, static_cast<std::uint32_t>(i)};
    }
  }

  std::vector<SearchKey> recent_;
  std::vector<Slot> table_;
  std::vector<SearchKey> keys_;
  std::vector<std::uint16_t> masks_;
  std::uint32_t stamp_ = 1;
  std::uint32_t recentStamp_ = 1;
};

struct Posting {
  SearchKey key;
  std::uint32_t hash;
  std::uint32_t piece;
  std::uint16_t mask;
};

bool KeyBefore(std::uint32_t hashA, SearchKey keyA, std::uint32_t hashB, SearchKey keyB) {
  return hashA != hashB ? hashA < hashB : keyA < keyB;
}

// A run in the spill: each key in (hash, key) order with its pieces, as
// the key (8 bytes), their count (4) and the pieces (ascending), each as its
// number (4) and the messages of it that hold the key (2).
struct Run {
  std::uint64_t at;
  std::uint64_t end;
};

// The postings of the pieces gathered, spilled as a sorted run when they
// fill their memory.
class Runs {
 public:
  // `bytes`: the memory of the postings, and as much to sort them in.
  Runs(Spill& spill, std::size_t bytes)
      : spill_(spill), most_(std::max<std::size_t>(bytes / (2 * sizeof(Posting)), 1024)) {}

  void Add(SearchKey key, std::uint32_t piece, std::uint16_t mask) {
    postings_.push_back({key, KeyHash(key), piece, mask});
    ++total_;
  }
  // Between pieces: a run is spilled when memory is full, so that a key's
  // pieces in one run all come before those in the next.
  void PieceEnded() {
    if (postings_.size() >= most_) Flush();
  }
  void Flush() {
    if (postings_.empty()) return;
    // By the hash's first 16 bits, then each part by hash, key and piece.
    std::vector<std::uint32_t> starts(kParts + 1, 0);
    for (const Posting& posting : postings_) ++starts[(posting.hash >> 16) + 1];
    for (std::size_t part = 0; part < kParts; ++part) starts[part + 1] += starts[part];
    sorted_.resize(postings_.size());
    {
      std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
      for (const Posting& posting : postings_) sorted_[next[posting.hash >> 16]++] = posting;
    }
    for (std::size_t part = 0; part < kParts; ++part) {
      std::sort(sorted_.begin() + starts[part], sorted_.begin() + starts[part + 1],
                [](const Posting& a, const Posting& b) {
                  if (a.hash != b.hash || a.key != b.key) {
                    return KeyBefore(a.hash, a.key, b.hash, b.key);
                  }
                  return a.piece < b.piece;
                });
    }
    postings_.swap(sorted_);
    const std::uint64_t at = spill_.Written();
    std::string out;
    for (std::size_t i = 0; i < postings_.size();) {
      std::size_t end = i;
      while (end < postings_.size() && postings_[end].key == postings_[i].key) ++end;
      const auto count = static_cast<std::uint32_t>(end - i);
      out.append(reinterpret_cast<const char*>(&postings_[i].key), sizeof(SearchKey));
      out.append(reinterpret_cast<const char*>(&count), sizeof count);
      for (; i < end; ++i) {
        out.append(reinterpret_cast<const char*>(&postings_[i].piece), sizeof(std::uint32_t));
        out.append(reinterpret_cast<const char*>(&postings_[i].mask), sizeof(std::uint16_t));
      }
      if (out.size() >= 64 * 1024) {
        spill_.Write(out);
        out.clear();
      }
    }
    spill_.Write(out);
    runs_.push_back({at, spill_.Written()});
    postings_.clear();
  }
  const std::vector<Run>& All() const { return runs_; }
  std::uint64_t Total() const { return total_; }

 private:
  static constexpr std::size_t kParts = 1 << 16;
  Spill& spill_;
  const std::size_t most_;
  std::vector<Posting> postings_, sorted_;
  std::vector<Run> runs_;
  std::uint64_t total_ = 0;
};

// Reads one run back a window at a time.
class RunReader {
 public:
  RunReader(const Spill& spill, Run run) : spill_(spill), at_(run.at), end_(run.end) {}

  // Reads the next key and its count; false at the run's end.
  bool Next() {
    if (Left() == 0) return false;
    Take(&key_, sizeof key_);
    Take(&count_, sizeof count_);
    hash_ = KeyHash(key_);
    return true;
  }
  SearchKey Key() const { return key_; }
  std::uint32_t Hash() const { return hash_; }
  // Appends the key's pieces to `pieces`.
  void AppendPieces(std::vector<PieceMessages>& pieces) {
    for (std::uint32_t i = 0; i < count_; ++i) {
      PieceMessages piece{};
      Take(&piece.piece, sizeof piece.piece);
      Take(&piece.messages, sizeof piece.messages);
      pieces.push_back(piece);
    }
  }

 private:
  static constexpr std::size_t kWindow = 16 * 1024;  // a merge reads many runs at once
  std::uint64_t Left() const { return (end_ - at_) + (window_.size() - used_); }
  void Take(void* into, std::size_t size) {
    auto* out = static_cast<char*>(into);
    while (size > 0) {
      if (used_ == window_.size()) {
        const auto next = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, end_ - at_));
        if (next == 0) ThrowIoFailure(FileAction::Read, "search runs", 0);
        window_.resize(next);
        spill_.Read(at_, window_.data(), next);
        at_ += next;
        used_ = 0;
      }
      const std::size_t some = std::min(size, window_.size() - used_);
      std::memcpy(out, window_.data() + used_, some);
      used_ += some;
      out += some;
      size -= some;
    }
  }

  const Spill& spill_;
  std::uint64_t at_, end_;
  std::string window_;
  std::size_t used_ = 0;
  SearchKey key_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t hash_ = 0;
};

// The index pieces, written in order as the merged keys come.
class TermPieces {
 public:
  TermPieces(SiteFolder& folder, std::size_t count) : folder_(folder), count_(count) {
    for (std::size_t n = count; n > 1; n >>= 1) ++bits_;
  }
  std::size_t PieceOf(std::uint32_t hash) const {
    return bits_ == 0 ? 0 : static_cast<std::size_t>(hash >> (32 - bits_));
  }
  void Add(SearchKey key, std::uint32_t hash, std::span<const PieceMessages> pieces) {
    const std::size_t piece = PieceOf(hash);
    while (next_ <= piece) Open();
    out_.clear();
    if (!first_) out_ += ",\n";
    first_ = false;
    out_ += '"';
    AppendJsString(out_, KeyText(key));
    out_ += "\":\"";
    AppendPieceList(out_, pieces);
    out_ += '"';
    file_->Write(out_);
  }
  void Close() {
    while (next_ < count_) Open();
    End();
  }

 private:
  // Ends the piece being written and begins the next.
  void Open() {
    End();
    file_ = folder_.Create(SearchTermsName(next_ + 1));
    file_->Write(kScriptMark);
    file_->Write("pelavoroTerms(" + DecimalText(static_cast<std::int64_t>(next_ + 1)) + ",{\n");
    first_ = true;
    ++next_;
  }
  void End() {
    if (!file_) return;
    file_->Write("\n});\n");
    folder_.Put(*file_);
    file_.reset();
  }

  SiteFolder& folder_;
  const std::size_t count_;
  std::size_t bits_ = 0;
  std::size_t next_ = 0;
  std::unique_ptr<SiteFile> file_;
  std::string out_;
  bool first_ = true;
};

// Merges the runs into the index pieces: each key's pieces, run after run,
// stay ascending.
void MergeRuns(const Spill& spill, const std::vector<Run>& runs, TermPieces& out) {
  std::vector<RunReader> readers;
  readers.reserve(runs.size());
  for (const Run& run : runs) readers.emplace_back(spill, run);
  const auto after = [&](std::size_t a, std::size_t b) {
    const RunReader &x = readers[a], &y = readers[b];
    if (x.Key() != y.Key()) return KeyBefore(y.Hash(), y.Key(), x.Hash(), x.Key());
    return a > b;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(after)> heap(after);
  for (std::size_t r = 0; r < readers.size(); ++r) {
    if (readers[r].Next()) heap.push(r);
  }
  std::vector<PieceMessages> pieces;
  while (!heap.empty()) {
    const std::size_t first = heap.top();
    const SearchKey key = readers[first].Key();
    const std::uint32_t hash = readers[first].Hash();
    pieces.clear();
    while (!heap.empty() && readers[heap.top()].Key() == key) {
      const std::size_t r = heap.top();
      heap.pop();
      readers[r].AppendPieces(pieces);
      if (readers[r].Next()) heap.push(r);
    }
    out.Add(key, hash, pieces);
  }
}

void AppendEntry(std::string& out, const StoredSearchEntry& stored, std::size_t siteLog,
                 std::string_view link) {
  const SearchEntry& entry = stored.entry;
  out += "[\"";
  std::string href(link);
  AppendLinkPath(href, entry.page);
  href += "#m";
  href += entry.stem;
  AppendJsString(out, href);
  for (const std::string_view field : {entry.subject, entry.name}) {
    out += "\",\"";
    AppendJsString(out, field);
  }
  out += "\",\"";
  out += ShownDate(UnpackDate(entry.date));
  out += "\",";
  out += DecimalText(static_cast<std::int64_t>(siteLog));
  for (const std::string_view field : {entry.stem, entry.memberId, entry.text}) {
    out += ",\"";
    AppendJsString(out, field);
    out += '"';
  }
  out += "]";
}

}  // namespace

std::uint32_t KeyHash(SearchKey key) {
  const auto first = static_cast<std::uint32_t>(key >> 21);
  const auto second = static_cast<std::uint32_t>(key & 0x1FFFFF);
  std::uint32_t hash = (first * 0x9E3779B1u) ^ (second * 0x85EBCA77u);
  hash ^= hash >> 15;
  hash *= 0x2C1B3C6Du;
  hash ^= hash >> 12;
  hash *= 0x297A2D39u;
  hash ^= hash >> 15;
  return hash;
}

std::string KeyText(SearchKey key) {
  std::string text;
  if (key >> 21 != 0) AppendUtf8(text, static_cast<char32_t>((key >> 21) - 1));
  AppendUtf8(text, static_cast<char32_t>(key & 0x1FFFFF));
  return text;
}

void AppendPieceList(std::string& out, std::span<const PieceMessages> pieces) {
  std::uint32_t next = 0;  // the first number the gap counts from
  for (std::size_t i = 0; i < pieces.size();) {
    AppendNumber(out, pieces[i].piece - next);
    std::size_t end = i + 1;
    if (pieces[i].messages == kEveryMessage) {
      while (end < pieces.size() && pieces[end].piece == pieces[end - 1].piece + 1 &&
             pieces[end].messages == kEveryMessage) {
        ++end;
      }
      AppendNumber(out, static_cast<std::uint32_t>(end - i - 1) << 1);
    } else {
      AppendNumber(out, (static_cast<std::uint32_t>(pieces[i].messages) << 1) | 1);
    }
    next = pieces[end - 1].piece + 1;
    i = end;
  }
}

SearchIndexWritten WriteSearchIndex(SearchTexts& texts, const std::vector<std::size_t>& siteLog,
                                    std::span<const std::string> links, SiteFolder& folder,
                                    Spill& runs, std::size_t runBytes) {
  const std::vector<std::uint32_t> order = texts.ByDate(siteLog);
  SearchIndexWritten written;
  written.messages = order.size();
  written.pieces = (order.size() + kMessagesPerPiece - 1) / kMessagesPerPiece;
  Runs postings(runs, runBytes);
  KeySet keys, characters;
  StoredSearchEntry stored;
  std::string out, searched, folded;
  for (std::size_t piece = 0; piece < written.pieces; ++piece) {
    const std::unique_ptr<SiteFile> file = folder.Create(SearchPieceName(piece + 1));
    out = kScriptMark;
    out += "pelavoroTexts(";
    out += DecimalText(static_cast<std::int64_t>(piece + 1));
    out += ",[\n";
    keys.Clear();
    characters.Clear();
    const std::size_t end = std::min(order.size(), (piece + 1) * kMessagesPerPiece);
    for (std::size_t i = piece * kMessagesPerPiece; i < end; ++i) {
      texts.Read(order[i], stored);
      const std::size_t log = siteLog[stored.log];
      if (i > piece * kMessagesPerPiece) out += ",\n";
      AppendEntry(out, stored, log, links[log]);
      file->Write(out);
      out.clear();
      // What is searched: the subject, the name, the member ID and the text,
      // a line apart, folded as search.js folds them.
      const SearchEntry& entry = stored.entry;
      searched.clear();
      for (const std::string_view field : {entry.subject, entry.name, entry.memberId}) {
        searched += field;
        searched += '\n';
      }
      searched += entry.text;
      folded.clear();
      AppendSearchFolded(folded, searched);
      const auto bit = static_cast<std::uint16_t>(1u << (i - piece * kMessagesPerPiece));
      keys.NextMessage();
      characters.NextMessage();
      ForEachKey(folded, [&](SearchKey key) {
        if (key >> 21 == 0) {
          characters.Add(key, bit);
        } else {
          keys.Add(key, bit);
        }
      });
    }
    // A character is in the messages its pairs are in, and those with a
    // line of it alone.
    const auto number = static_cast<std::uint32_t>(piece);
    for (std::size_t k = 0; k < keys.Keys().size(); ++k) {
      const SearchKey key = keys.Keys()[k];
      const std::uint16_t messages = keys.Masks()[k];
      postings.Add(key, number, messages);
      characters.NextMessage();
      characters.Add((key >> 21) - 1, messages);
      characters.NextMessage();
      characters.Add(key & 0x1FFFFF, messages);
    }
    for (std::size_t k = 0; k < characters.Keys().size(); ++k) {
      postings.Add(characters.Keys()[k], number, characters.Masks()[k]);
    }
    out += "\n]);\n";
    file->Write(out);
    folder.Put(*file);
    postings.PieceEnded();
  }
  postings.Flush();
  runs.EndWriting();
  std::size_t count = 1;
  while (count < kMostTermPieces && count * kTermPiecePostings < postings.Total()) count *= 2;
  written.termPieces = count;
  TermPieces terms(folder, count);
  MergeRuns(runs, postings.All(), terms);
  terms.Close();
  return written;
}

}  // namespace pelavoro
