#pragma once

#include "tools/host/PngFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrex::host
{
/** The host's side of embedding a plug-in's editor: a connection of its own to the X display
    (DISPLAY), top-level windows to parent editors, their tree and pixels, and the pointer
    (through the XTest extension) to drag an editor's resize corner. X errors in this process
    are counted, not fatal, as a desktop host has them. */
class X11Host
{
public:
    /** Null with `error` set when there is no display. With desktopAtoms the connection first
        makes the atoms a desktop's window manager has made by the time a host runs; without,
        the server stays as bare as an X server with no window manager. */
    static std::unique_ptr<X11Host> open (std::string& error, bool desktopAtoms = true);
    ~X11Host();

    X11Host (const X11Host&) = delete;
    X11Host& operator= (const X11Host&) = delete;

    /** The colour of the windows createWindow makes, which shows until a child paints over it. */
    static constexpr uint32_t windowBackground = 0x202020;

    /** A mapped top-level window at the screen's top left, of windowBackground. */
    unsigned long createWindow (uint32_t width, uint32_t height);
    void resize (unsigned long window, uint32_t width, uint32_t height);
    /** Moves a window within its parent, as a window manager moves a top-level one. */
    void move (unsigned long window, int x, int y);
    void destroy (unsigned long window);

    std::vector<unsigned long> children (unsigned long window) const;

    struct Geometry
    {
        int x = 0, y = 0; // within the parent
        uint32_t width = 0, height = 0;
        bool viewable = false;
    };
    std::optional<Geometry> geometry (unsigned long window) const;

    /** What the window shows, its children included. */
    bool capture (unsigned long window, RgbImage& image, std::string& error) const;

    /** The pointer through XTest: false when the server lacks the extension. */
    bool canMovePointer() const;
    void movePointer (int screenX, int screenY);
    void setButton (bool pressed);

    /** Presses and releases the key of an X keysym name (Escape, Return, a) through XTest, on
        whichever window has the focus; false when the name or the key is unknown. */
    bool pressKey (const std::string& keysymName);

    /** Gives the keyboard focus to a window (a host's own, or the one of an editor it hands
        the keys to), as a host or window manager does. */
    void focus (unsigned long window);

    /** Sends what is queued and waits until the server has handled it. */
    void sync();

    /** X errors reported to the process's handler, on any connection, since this one opened. */
    int errorCount() const;

private:
    explicit X11Host (void* display);
    void* display;
    const int errorsBefore;
};
} // namespace ombrex::host
