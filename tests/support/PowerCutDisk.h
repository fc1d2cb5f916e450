#pragma once

#include <string>

namespace ombrex::test
{
/** A small ext4 file system of the test's own on a loop device, for tests of what a power cut
    leaves behind. A cut copies the image as the loop device has received it: what the file
    system still holds in its cache, never written out, is what a power cut loses. The copy is
    repaired by e2fsck, as the next start of a machine would, and read out into a folder.

    Needs root, a free loop device, mkfs.ext4, e2fsck and debugfs; where the disk cannot be
    made, isAvailable() is false and problem() says why, and a test skips with that. */
class PowerCutDisk
{
public:
    PowerCutDisk();
    ~PowerCutDisk();

    PowerCutDisk (const PowerCutDisk&) = delete;
    PowerCutDisk& operator= (const PowerCutDisk&) = delete;

    bool isAvailable() const noexcept { return problem_.empty(); }
    const std::string& problem() const noexcept { return problem_; }

    /** The root of the live file system. */
    const std::string& root() const noexcept { return live; }

    /** Writes everything out, so that what is there so far survives any later cut. */
    void settle() const;

    /** Cuts the power now: a folder holding what the disk holds (the root of the file system
        after the cut), or an empty path when the copy could not be repaired or read (see
        problem()). The live file system goes on working; each cut replaces the folder of the
        cut before. */
    std::string cut();

private:
    std::string image, copy, liveMount, afterCut;
    std::string live;   // the mount point while mounted
    std::string device, problem_;
};
} // namespace ombrex::test
