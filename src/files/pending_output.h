// An output file written to the end and closed, not yet in place: what a
// file system hands to a committer instead of syncing and renaming it in
// the writer's own thread (commit_queue.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dirlume {

class PendingOutput {
 public:
  // Destroyed before place(): nothing of the old file changes, and the
  // temporary file goes.
  virtual ~PendingOutput() = default;
  // Makes its bytes durable (fsync). Raises the numbered error, about the
  // output.
  virtual void makeDurable() = 0;
  // Puts it in place of the old file (a rename), once durable. Raises the
  // numbered error, about the output; the old file then stays.
  virtual void place() = 0;
  // The folder whose entry place() changed, which must be synced for the
  // change to be durable.
  virtual const std::string& folder() const = 0;
};

// Where a file system hands each output it commits; empty: it commits each
// in place itself, in the writer's thread.
using OutputHandover = std::function<void(std::unique_ptr<PendingOutput>)>;

}  // namespace dirlume
