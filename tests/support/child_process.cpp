/*
 * Runs test code in forked children, so that limits, filters and deaths stay out of the test
 * program. RunInChild brings a text back through a pipe, while RunWithFileSizeLimit has just the
 * exit code. The limiting functions change the calling process for good, so they belong inside
 * such a child, before the code they are to affect.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <sys/wait.h>
#include <unistd.h>

namespace zaltro::test {

std::string RunInChild(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(channel[0]);
    alarm(20);
    std::string report = body();
    if (report.empty()) report = "ok";
    ssize_t unused = write(channel[1], report.data(), report.size());
    (void)unused;
    // _exit skips the exit handlers and static destructors inherited from the test program.
    _exit(0);
  }
  // The parent's copy of the writing end must go, or the read loop would never see the end of the
  // data.
  close(channel[1]);
  std::string report;
  char buffer[4096];
  ssize_t got;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  // Waiting comes after reading: a child blocked on a full pipe would never end.
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "child killed by signal " + std::to_string(WTERMSIG(status));
  return report == "ok" ? "" : report;
}

bool LimitFileSize(rlim_t bytes, PastTheLimit past) {
  std::signal(SIGXFSZ, past == PastTheLimit::WriteFails ? SIG_IGN : SIG_DFL);
  // Soft and hard limit are both set, so an unprivileged process cannot raise the limit again.
  const rlimit limit{bytes, bytes};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool RefuseSystemCall(long nr, int answer, int flagArg, unsigned flags) {
  const unsigned refuse = SECCOMP_RET_ERRNO | (static_cast<unsigned>(answer) & SECCOMP_RET_DATA);
  // The argument's low 32 bits (this is a little-endian machine's layout).
  const unsigned argument = flagArg >= 0 ? static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * flagArg) : 0;
  // Jump offsets count from the next instruction: a match goes on to the refusal, anything else
  // skips one to the allow.
  sock_filter any[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  // Another call number skips three instructions to the allow. For flagArg 2 the word loaded lies
  // at 16 + 8 * 2 = 32, and one shared bit with flags is enough to refuse.
  sock_filter flagged[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flags, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{};
  if (flagArg >= 0) {
    program = {static_cast<unsigned short>(sizeof flagged / sizeof flagged[0]), flagged};
  } else {
    program = {static_cast<unsigned short>(sizeof any / sizeof any[0]), any};
  }
  // Without the no-new-privileges flag the kernel denies a filter to an unprivileged process, so
  // it is set first.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool RefuseUnnamedFiles() {
  // The C library opens every file through openat; O_TMPFILE holds O_DIRECTORY too, so
  // only its own bit tells it apart.
  return RefuseSystemCall(SYS_openat, EOPNOTSUPP, 2, O_TMPFILE & ~O_DIRECTORY);
}

int RunWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!LimitFileSize(bytes)) _exit(100);
    // Only the low 8 bits reach the parent, so body's answers must stay within 0-255, and 100 is
    // taken by the line above.
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace zaltro::test
