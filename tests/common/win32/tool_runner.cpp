// The tool runner on Windows: CreateProcessW with the words joined into a command line, standard
// output into a pipe (or a file, or a pipe already closed), standard input from a file or NUL (or a
// pipe the runner fills with a file's bytes), and standard handles the tool starts without.
#include "tool_runner.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "temp_dir.h"

#include "platform/win32/text.h"

namespace {

namespace fs = std::filesystem;

// The options that only POSIX can make; a test that needs them skips on Windows before it runs.
void RefuseWhatWindowsCannotMake(const RunOptions& options) {
    if (options.openFilesLimit >= 0 || options.fileSizeLimit >= 0 || options.addressSpaceLimit >= 0 ||
        options.uid != 0 || options.signalWhenBlocked != 0 || options.shimSignal != 0 || options.stalledReader ||
        options.stdoutTerminal || !options.readOnlyDir.empty() || !options.ignoredSignals.empty() ||
        !options.leasedFile.empty() || !options.shrinkFile.empty()) {
        throw std::runtime_error("the Windows tool runner has no limits, users, signals, terminals, mounts, leases or shims");
    }
}

HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(platform::WideText(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path + " for the tool");
    return file;
}

}  // namespace

std::string ToolPath(const std::string& name) {
    // Made absolute while the test still runs in its own directory, on its own drive.
    static const fs::path bin = fs::absolute(SUITE_BIN_DIR);
    return (bin / (name + ".exe")).string();
}

RunResult RunTool(const std::string& tool, const std::vector<std::string>& words, const std::string& dir,
                  const RunOptions& options) {
    return RunProgram(ToolPath(tool), words, dir, options);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& words, const std::string& dir,
                     const RunOptions& options) {
    RefuseWhatWindowsCannotMake(options);
    // Windows programs only: wine would start a program of the host (/bin/sh) as well, which tells
    // nothing about Windows. Such a program does not start, as when exec fails on POSIX.
    std::string extension = fs::path(program).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".exe") {
        RunResult failed;
        failed.status = 127;
        return failed;
    }
    // The words as a build script's command line has them: joined with spaces, nothing quoted.
    std::string line = "\"" + program + "\"";
    for (const std::string& word : words) line += " " + word;
    std::wstring commandLine = platform::WideText(line);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    if (options.stdoutClosedPipe) {
        CloseHandle(readEnd);
        readEnd = nullptr;
    }
    HANDLE output = writeEnd;
    if (!options.stdoutPath.empty()) output = InheritableFile(options.stdoutPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE input = nullptr;
    HANDLE feedEnd = nullptr;
    std::string feed;
    if (options.stdinPipe) {
        feed = ReadFileBytes(options.stdinPath);
        if (!CreatePipe(&input, &feedEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
        SetHandleInformation(feedEnd, HANDLE_FLAG_INHERIT, 0);
    } else {
        input = InheritableFile(options.stdinPath.empty() ? "NUL" : options.stdinPath, GENERIC_READ, OPEN_EXISTING);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // A standard handle the tool starts without is a null one, as a process without a console gets.
    auto closed = [&](int handle) {
        return std::find(options.closedHandles.begin(), options.closedHandles.end(), handle) != options.closedHandles.end();
    };
    startup.hStdInput = closed(0) ? nullptr : input;
    startup.hStdOutput = closed(1) ? nullptr : output;
    startup.hStdError = closed(2) ? nullptr : output;
    PROCESS_INFORMATION child{};
    std::wstring directory = platform::WideText(dir);
    BOOL started = CreateProcessW(platform::WideText(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                  nullptr, directory.c_str(), &startup, &child);
    CloseHandle(input);
    if (output != writeEnd) CloseHandle(output);
    CloseHandle(writeEnd);
    // Fed from a thread while the output is read, so neither pipe can stall the other; a tool that
    // stops reading ends the feed with a broken pipe.
    std::thread feeder;
    if (feedEnd != nullptr) {
        feeder = std::thread([feedEnd, &feed, started] {
            DWORD n = 0;
            for (std::size_t at = 0; started && at < feed.size(); at += n) {
                if (!WriteFile(feedEnd, feed.data() + at, static_cast<DWORD>(feed.size() - at), &n, nullptr)) break;
            }
            CloseHandle(feedEnd);
        });
    }
    if (!started) {
        // As the POSIX runner's child ends when exec fails.
        if (feeder.joinable()) feeder.join();
        if (readEnd != nullptr) CloseHandle(readEnd);
        RunResult failed;
        failed.status = 127;
        return failed;
    }
    CloseHandle(child.hThread);

    RunResult result;
    if (readEnd != nullptr) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) result.output.append(buffer, n);
        CloseHandle(readEnd);
    }
    if (feeder.joinable()) feeder.join();
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    result.status = static_cast<int>(exitCode);
    return result;
}
