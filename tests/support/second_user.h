// A second user of the machine, made for one test with useradd and removed
// with userdel when the object goes: the hostile local user of the tests of
// other users' links, folders and locks. Only root can make one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace dirlume {

class SecondUser {
 public:
  SecondUser();
  ~SecondUser();
  SecondUser(const SecondUser&) = delete;
  SecondUser& operator=(const SecondUser&) = delete;

  // Whether the user was made; why not, when it was not (for GTEST_SKIP).
  bool made() const { return made_; }
  const std::string& whyNot() const { return whyNot_; }

  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // Runs `body` as this user in a child process and gives its exit status
  // (-1 when it did not end by itself).
  int run(const std::function<int()>& body) const;
  // The command line that runs `command` as this user (through setpriv).
  std::vector<std::string> command(const std::vector<std::string>& command) const;

 private:
  bool made_ = false;
  std::string whyNot_;
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace dirlume
