#include "tests/support/PowerCutDisk.h"

#include "tests/support/TempHome.h"

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrex::test
{
namespace
{
std::string shellQuoted (const std::string& text)
{
    std::string out = "'";

    for (const auto c : text)
        out += c == '\'' ? std::string ("'\\''") : std::string (1, c);

    return out + "'";
}

/** Runs the command; false, with `problem` saying what failed, when it did not succeed. */
bool run (const std::string& command, std::string& problem, std::string* firstLine = nullptr)
{
    const auto result = runCommand (command);

    if (result.exitCode != 0)
    {
        problem = command + " failed (" + std::to_string (result.exitCode) + "): " + result.output;
        return false;
    }

    if (firstLine != nullptr)
        *firstLine = result.output.substr (0, result.output.find ('\n'));

    return true;
}

/** A loop device over the image, or an empty name and `problem` saying why not. */
std::string attach (const std::string& image, std::string& problem)
{
    std::string device;

    if (run ("losetup --find --show " + shellQuoted (image), problem, &device) && device.empty())
        problem = "losetup named no device for " + image;

    return device;
}

void detach (std::string& device)
{
    if (! device.empty())
        runCommand ("losetup -d " + shellQuoted (device));

    device.clear();
}

void unmount (std::string& mountPoint)
{
    if (! mountPoint.empty() && runCommand ("umount " + shellQuoted (mountPoint)).exitCode != 0)
        runCommand ("umount -l " + shellQuoted (mountPoint));

    mountPoint.clear();
}
} // namespace

PowerCutDisk::PowerCutDisk()
{
    if (::geteuid() != 0)
    {
        problem_ = "needs root to attach and mount a loop device";
        return;
    }

    const auto folder = makeTempFolder ("power-cut");
    image = folder + "/disk.img";
    copy = folder + "/cut.img";
    liveMount = folder + "/live";
    afterCut = folder + "/cut";

    if (::mkdir (liveMount.c_str(), 0700) != 0)
    {
        problem_ = "cannot make the mount point in " + folder;
        return;
    }

    if (! run ("truncate -s 64M " + shellQuoted (image) + " && mkfs.ext4 -q -F " + shellQuoted (image), problem_))
        return;

    if (device = attach (image, problem_); device.empty())
        return;

    if (! run ("mount -t ext4 " + shellQuoted (device) + " " + shellQuoted (liveMount), problem_))
    {
        detach (device);
        return;
    }

    live = liveMount;
}

PowerCutDisk::~PowerCutDisk()
{
    unmount (live);
    detach (device);
}

void PowerCutDisk::settle() const
{
    const auto descriptor = ::open (live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor >= 0)
    {
        ::syncfs (descriptor);
        ::close (descriptor);
    }
}

std::string PowerCutDisk::cut()
{
    std::error_code ignored;
    std::filesystem::remove_all (afterCut, ignored);

    // The loop device writes into the image file through the page cache, so a plain read of
    // the image sees every block the file system has handed to its disk, and nothing else.
    if (! run ("cp --sparse=always " + shellQuoted (image) + " " + shellQuoted (copy), problem_))
        return {};

    // 0: clean, 1: errors corrected; anything else leaves a file system we cannot look at.
    const auto repaired = runCommand ("e2fsck -fy " + shellQuoted (copy));

    if (repaired.exitCode != 0 && repaired.exitCode != 1)
    {
        problem_ = "e2fsck could not repair the cut image (" + std::to_string (repaired.exitCode) + "): " + repaired.output;
        return {};
    }

    // Read out of the image without mounting it: no second loop device is needed.
    if (::mkdir (afterCut.c_str(), 0700) != 0
        || ! run ("debugfs -R " + shellQuoted ("rdump / " + afterCut) + " " + shellQuoted (copy), problem_))
        return {};

    return afterCut;
}
} // namespace ombrex::test
