// A folder of pages and pictures put in place as a whole: the night's set is
// written into a fresh folder beside DIR, then swapped with DIR in one rename
// (textrt::FileMaker::swap_in), so a reader sees the last set or the whole
// new one, and a night that fails leaves the last set as it was.
//
// DIR belongs to the set: what the last set wrote there is dropped (the list
// .norvane-set names it), anything else in it is carried over into the new
// folder by rename before the swap. A link at DIR is replaced by the folder,
// never followed. Where DIR is the current folder or one above it, holds a
// file of the run, is the root of a mount, or is a folder whose parent may
// not be written, it cannot be swapped: then the files are put in place in
// DIR itself, each one whole, all written before any is renamed.
#pragma once

#include <string>
#include <vector>

#include "textrt/file_maker.h"

namespace norvane {

class WebFolder {
 public:
  WebFolder(const textrt::FileMaker& files, std::string dir);
  // A fresh folder not put in place is removed with every file in it.
  ~WebFolder();
  WebFolder(const WebFolder&) = delete;
  WebFolder& operator=(const WebFolder&) = delete;

  // Makes DIR's parent when missing and the fresh folder beside DIR. Empty,
  // or a message naming DIR and why.
  std::string begin();
  // The folder the files of the set are written into now.
  const std::string& folder() const { return fresh_.empty() ? dir_ : fresh_; }
  // `message` with the fresh folder's name given as DIR.
  std::string as_final(const std::string& message) const;
  // Writes the list of the files in the filled folder. Empty, or a message
  // naming DIR.
  std::string finish();
  // Swaps the finished folder in (after carrying over what is not the last
  // set's) and removes the last set. Empty, or a message naming DIR.
  std::string put_in_place();

 private:
  const textrt::FileMaker& maker_;
  std::string dir_;
  std::string fresh_;              // empty when the files go into DIR itself
  std::vector<std::string> ours_;  // the set's files, as finish found them
};

}  // namespace norvane
