/*
 * Starts zaltro-cli by fork and exec, without a shell. RunCli and RunCliWithInput both go through
 * Run, which feeds the input, gathers both output streams in one poll loop and then reaps the
 * process. StartCli returns at once instead, and its pid has to be handed to WaitCli, which reaps
 * it and reports status and memory. Exit codes 125 to 127 can come from the child's own setup
 * before the program runs: output file, folder or exec failed.
 */
#include "cli_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zaltro::test {

namespace {

const std::string kProgram = ZALTRO_BIN_DIR "/zaltro-cli";

// The program's argument vector over strings, which must outlive it.
std::vector<char*> Argv(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  return argv;
}

std::vector<std::string> WithProgram(const std::vector<std::string>& args) {
  std::vector<std::string> all{kProgram};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// zaltro-cli with input through a pipe, output and errors collected (standard output into
// stdoutFile instead, when given), terminal as RunCliWithInput says.
CliResult Run(const std::vector<std::string>& args, const std::filesystem::path& cwd,
              const std::string& input, int terminal, const char* stdoutFile) {
  std::vector<std::string> argvStrings = WithProgram(args);
  std::vector<char*> argv = Argv(argvStrings);
  const std::string& program = kProgram;

  int in[2], out[2], err[2];
  // Close-on-exec removes the child's spare ends, while the dup2 copies on 0 to 2 stay open.
  // Otherwise the program would hold the writing end of its own input and never see its end.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  int* pty = terminal == 1 ? out : terminal == 2 ? err : nullptr;
  if (pty) {
    ::close(pty[0]);
    ::close(pty[1]);
    // The master takes the place of the reading end and the slave that of the writing end, so the
    // code below treats both kinds alike.
    if (::openpty(&pty[0], &pty[1], nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    ::fcntl(pty[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(pty[1], F_SETFD, FD_CLOEXEC);
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], 0);
    if (stdoutFile) {
      // The file must already exist, since O_CREAT is not given, and it is not emptied. It is
      // opened before the chdir, so a relative name counts from the test's folder, not from cwd.
      const int fd = ::open(stdoutFile, O_WRONLY);
      if (fd < 0) ::_exit(125);
      ::dup2(fd, 1);
    } else {
      ::dup2(out[1], 1);
    }
    ::dup2(err[1], 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // A program that stops reading early must not kill the test with SIGPIPE.
  struct sigaction ignore {}, old {};
  // This is set after the fork on purpose: an ignored signal stays ignored across exec, and the
  // program would inherit it.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);

  CliResult result;
  std::array<pollfd, 3> fds{{{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}}};
  std::string* sinks[2] = {&result.Out, &result.Err};
  size_t fed = 0;
  if (input.empty()) {
    ::close(in[1]);
    // poll skips negative descriptors, so -1 marks a finished stream. The program sees the end of
    // its input at once.
    fds[2].fd = -1;
  }
  // Counts the output streams still open. Input that was never read does not keep the loop going.
  int open = 2;
  char buffer[4096];
  // Both outputs are watched together. Reading one to its end first could leave the program stuck
  // on the other once that pipe is full.
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = ::write(fds[2].fd, input.data() + fed, std::min<size_t>(input.size() - fed, 65536));
      if (n > 0) fed += static_cast<size_t>(n);
      // An error here usually means that the program closed its input; the rest is dropped and the
      // run goes on.
      if (n < 0 || fed == input.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
    for (size_t i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a hang-up without data must also reach read, which then
      // reports the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // A terminal's master reads EIO once the program has closed its side.
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Both outputs can end before the input is used up. Closing it lets a program that still reads
  // finish, so the wait below can return.
  if (fds[2].fd >= 0) ::close(fds[2].fd);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const char* stdoutFile) {
  return Run(args, cwd, "", 0, stdoutFile);
}

CliResult RunCliWithInput(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                          const std::string& input, int terminal) {
  return Run(args, cwd, input, terminal, nullptr);
}

pid_t StartCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
               const std::function<void()>& inChild) {
  std::vector<std::string> argvStrings = WithProgram(args);
  std::vector<char*> argv = Argv(argvStrings);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    // Streams and folder are already set here, so anything inChild prints is lost and its relative
    // paths start at cwd. Resource limits it sets survive the exec.
    if (inChild) inChild();
    ::execv(kProgram.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

CliEnd WaitCli(pid_t pid) {
  CliEnd end;
  rusage usage {};
  // wait4 reports the usage of this one child, where getrusage would mix in other children already
  // waited for.
  while (::wait4(pid, &end.Status, 0, &usage) < 0 && errno == EINTR) {
  }
  end.MaxRssKb = usage.ru_maxrss;
  return end;
}

}  // namespace zaltro::test
