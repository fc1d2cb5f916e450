#pragma once

#include <string>

namespace ombrex::test
{
/** A small ext4 file system of the test's own on a loop device, for tests of what a power cut
    leaves behind. A cut copies the image as the loop device has received it: what the file
    system still holds in its cache, never written out, is what a power cut loses. The copy is
    repaired by e2fsck, as the next start of a machine would, and mounted read-only.

    Needs root, a free loop device, mkfs.ext4 and e2fsck; where any is missing, isAvailable()
    is false and problem() says why, and a test skips with that. */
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

    /** Cuts the power now: the root of the file system as the disk holds it (read-only), or an
        empty path when the copy could not be repaired or mounted (see problem()). The file
        system goes on working; the cut before is unmounted. */
    std::string cut();

private:
    std::string image, copy, liveMount, cutMount;
    std::string live, afterCut;   // the mount points while mounted
    std::string device, copyDevice, problem_;
};
} // namespace ombrex::test
