#include "child_process.h"

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace zaltro::test {

std::string RunInChild(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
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
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char buffer[4096];
  ssize_t got;
  while ((got = read(channel[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "child killed by signal " + std::to_string(WTERMSIG(status));
  return report == "ok" ? "" : report;
}

}  // namespace zaltro::test
