/*
 * Creates a throwaway system account and lets a test act under it, either by running a function in
 * a child process that gives up root or by building a setpriv command line. The constructor
 * records a reason instead of throwing when no account can be made, so callers check made() first.
 */
#include "support/second_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/child_process.h"

namespace dirlume {
namespace {

// useradd and userdel lock the user database; tests run side by side may
// find it locked for a moment.
constexpr int databaseAttempts = 20;
constexpr std::chrono::milliseconds databaseRetryPause{100};

// Retries after whatever failure, not just a locked database, so a hopeless command costs 20
// pauses of 100 ms, about two seconds, before it gives false.
bool ranToSuccess(const std::vector<std::string>& command) {
  for (int attempt = 0; attempt < databaseAttempts; ++attempt) {
    if (runTool(command).status == 0) return true;
    std::this_thread::sleep_for(databaseRetryPause);
  }
  return false;
}

}  // namespace

SecondUser::SecondUser() : name_("dlbob" + std::to_string(::getpid())) {
  if (::geteuid() != 0) {
    whyNot_ = "making a second user needs root";
    return;
  }
  if (!ranToSuccess({"useradd", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin", name_})) {
    whyNot_ = "useradd could not make the user " + name_;
    return;
  }
  const passwd* entry = ::getpwnam(name_.c_str());
  if (entry == nullptr) {
    // The destructor removes the user only when made_ is set, so this path must clean up itself.
    ranToSuccess({"userdel", name_});
    whyNot_ = "the user " + name_ + " was made but cannot be found";
    return;
  }
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;
  made_ = true;
}

SecondUser::~SecondUser() {
  if (made_) ranToSuccess({"userdel", name_});
}

int SecondUser::run(const std::function<int()>& body) const {
  ChildProcess child = ChildProcess::calling([&] {
    // Groups and gid go first, because after setuid the process no longer has the right to change
    // them. Status 120 means the switch failed and body did not run.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) return 120;
    return body();
  });
  return child.wait().value_or(-1);
}

std::vector<std::string> SecondUser::command(const std::vector<std::string>& command) const {
  std::vector<std::string> full{"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                "--clear-groups", "--"};
  full.insert(full.end(), command.begin(), command.end());
  return full;
}

}  // namespace dirlume
