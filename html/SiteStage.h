// Where a run puts the files of one folder of a site: at once on a first
// run, or waiting under hidden names until a re-run has ended whole; and
// the look at a folder before a run writes into it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file/FileHandle.h"
#include "html/PageFile.h"
#include "mail/OutputFolder.h"

namespace pelavoro {

// Looks at the folder `folder` before a run writes into it, with its lock
// held. Fails (FileAction::NotOurFile, naming the file) when it holds a
// file with a site file's name, or a temporary's or the spill's name, that
// does not begin as a site's files do: the user's, never to be written over.
// Removes the temporaries and the spill an earlier run killed part way left (ours: begun with our
// mark, or holding no more than its first bytes; never the file `log`). The
// names of the site's files of an earlier run that it holds, in no order.
std::vector<std::string> LookBeforeWriting(const std::filesystem::path& folder,
                                           const std::optional<FileIdentity>& log = {});

// A first run puts each file in place as it is done, so that a stop keeps
// the pages written so far. A re-run over an earlier site (one of its files
// in the folder, or in another folder of the site) keeps each under its
// hidden name until the whole run has ended, so that a stop or a failure
// leaves the earlier site as it was; it then puts them all in place and
// removes the earlier site's files it did not write.
class SiteStage {
 public:
  // `earlier`: the names LookBeforeWriting found.
  SiteStage(bool waits, std::vector<std::string> earlier)
      : waits_(waits), earlier_(std::move(earlier)) {}
  SiteStage(const SiteStage&) = delete;
  SiteStage& operator=(const SiteStage&) = delete;

  bool Waits() const { return waits_; }
  // Puts `file` in place, or keeps it waiting.
  void Put(SiteFile& file);
  // Whether any file waits.
  bool Holds() const { return !waiting_.empty(); }
  // Renames the waiting files into place in `folder` (the one they were
  // written in), in the order they were written, then removes the files of
  // the earlier site there that this run did not write (only those that
  // still begin with our mark). Nothing when nothing waits.
  void PutInPlace(const OutputFolder& folder);
  // Removes the waiting files: the earlier site stays as it was.
  void Discard(const OutputFolder& folder) noexcept;

 private:
  struct Waiting {
    std::string name;
    FileIdentity written;
  };
  const bool waits_;
  std::vector<std::string> earlier_;
  std::vector<Waiting> waiting_;
};

// One folder of a site on the disk, its files put where its stage puts
// them. What a first run put in place is remembered, so that a run that
// fails takes away the pages nothing links to.
class StagedFolder : public SiteFolder {
 public:
  StagedFolder(const OutputFolder& folder, SiteStage& stage) : folder_(folder), stage_(stage) {}

  std::unique_ptr<SiteFile> Create(std::string name) override {
    return std::make_unique<PageFile>(folder_, std::move(name), !stage_.Waits());
  }
  void Put(SiteFile& file) override;
  const OutputFolder& Folder() const { return folder_; }
  const SiteStage& Stage() const { return stage_; }
  // Removes the files put in place by this run (none over an earlier site:
  // its files wait); their number.
  std::size_t RemoveWhatThisRunMade() noexcept;

 private:
  const OutputFolder& folder_;
  SiteStage& stage_;
  std::vector<std::string> made_;  // files new with this run
};

}  // namespace pelavoro
