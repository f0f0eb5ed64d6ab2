/*
 * Times when a process's window appears and when image requests have covered all of it, using two
 * X connections. One delivers window events and controls the recording; the other receives copies
 * of the image requests clients send to the server. The constructor sets up both and starts
 * recording, or leaves a reason in `failure`, which makes a wait return empty times. During a
 * wait, a callback turns recorded requests into rectangles in `State::drawn`, events pick the
 * target window and its size, and the target's rectangles are merged until they contain the whole
 * window.
 */
#include "PaintWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shmproto.h>

#include <poll.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tsh::bench
{
namespace
{
    /** One image put on a drawable, in the drawable's coordinates. */
    struct Drawing
    {
        // May be a pixmap or another program's window, since all clients are recorded; the wait
        // compares it with its target.
        Window drawable = 0;
        XRectangle area{};
    };

    /**
        Reads a recorded request. Fields are in the requesting client's byte order, which on this
        machine is the native one; a request in BIG-REQUESTS form (length 0) has four more bytes
        of length after its first four.
    */
    class RequestBytes
    {
    public:
        RequestBytes (const unsigned char* data, size_t size)
            : bytes (data)
            , count (size)
        {
            // With the shift, a field at offset 12 is read at 16.
            shift = card16 (2) == 0 ? 4 : 0;
        }

        uint8_t card8 (size_t at) const { return at < count ? bytes[at] : 0; }

        uint16_t card16 (size_t at) const { return static_cast<uint16_t> (read (at, 2)); }
        int16_t int16 (size_t at) const { return static_cast<int16_t> (read (at, 2)); }
        uint32_t card32 (size_t at) const { return read (at, 4); }

        /** A field after the request's length. */
        size_t field (size_t at) const { return at + shift; }

    private:
        // Reading past the end gives 0, so a truncated request yields zeros. The copy through
        // memcpy avoids relying on the data's alignment.
        uint32_t read (size_t at, size_t width) const
        {
            if (at + width > count)
                return 0;
            if (width == 2)
            {
                uint16_t value;
                std::memcpy (&value, bytes + at, 2);
                return value;
            }
            uint32_t value;
            std::memcpy (&value, bytes + at, 4);
            return value;
        }

        // Borrowed from the record data, so valid only until the callback frees it.
        const unsigned char* bytes;
        size_t count;
        size_t shift = 0;
    };
} // namespace

// Its address is handed to the record callback as the closure, so it must stay in place while the
// context is enabled.
struct PaintWatch::State
{
    Display* display = nullptr;   // windows appearing: substructure events of the root
    Display* recording = nullptr; // the recorded requests arrive here
    XRecordContext context = 0;
    // At -1 it matches no request, as a byte read by card8 is 0 to 255.
    int shmOpcode = -1;
    Atom pidAtom = 0;
    // Grows with each recorded image until the next wait clears it.
    std::vector<Drawing> drawn;

    static void intercepted (XPointer closure, XRecordInterceptData* data)
    {
        auto& state = *reinterpret_cast<State*> (closure);
        // Other categories, such as the start of the data, hold no client request and are only
        // freed. The data length comes in units of four bytes, hence the multiplication.
        if (data->category == XRecordFromClient)
            state.read (RequestBytes (data->data, data->data_len * 4));
        XRecordFreeData (data);
    }

    // Each rectangle is filled as x, y, width, height, though both requests carry the size before
    // the destination. ShmPutImage's destination is at 24 and 26, after the source rectangle whose
    // size is at 20 and 22.
    void read (const RequestBytes& request)
    {
        // Offsets from xPutImageReq and xShmPutImageReq, with the length's shift applied.
        if (request.card8 (0) == X_PutImage)
            drawn.push_back ({request.card32 (request.field (4)),
                              {request.int16 (request.field (16)), request.int16 (request.field (18)),
                               request.card16 (request.field (12)), request.card16 (request.field (14))}});
        else if (request.card8 (0) == shmOpcode && request.card8 (1) == X_ShmPutImage)
            drawn.push_back ({request.card32 (request.field (4)),
                              {request.int16 (request.field (24)), request.int16 (request.field (26)),
                               request.card16 (request.field (20)), request.card16 (request.field (22))}});
    }
};

PaintWatch::PaintWatch()
{
    // A window may be gone by the time it is asked about (a program's short-lived windows): not an error here.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    state = std::make_unique<State>();
    state->display = XOpenDisplay (nullptr);
    state->recording = XOpenDisplay (nullptr);
    if (state->display == nullptr || state->recording == nullptr)
    {
        failure = "no X display";
        return;
    }
    int major = 0, minor = 0;
    if (! XRecordQueryVersion (state->display, &major, &minor))
    {
        failure = "the X server has no RECORD extension";
        return;
    }
    int event = 0, error = 0;
    // Without shared memory images, only core PutImage requests are recorded.
    if (! XQueryExtension (state->display, "MIT-SHM", &state->shmOpcode, &event, &error))
        state->shmOpcode = -1;

    state->pidAtom = XInternAtom (state->display, "_NET_WM_PID", False);
    XSelectInput (state->display, DefaultRootWindow (state->display), SubstructureNotifyMask);

    std::unique_ptr<XRecordRange, decltype (&XFree)> images (XRecordAllocRange(), &XFree);
    images->core_requests = {X_PutImage, X_PutImage};
    if (state->shmOpcode >= 0)
        images->ext_requests = {{static_cast<unsigned char> (state->shmOpcode), static_cast<unsigned char> (state->shmOpcode)},
                                {X_ShmPutImage, X_ShmPutImage}};
    // Covers clients that connect later too, so the program can be started after the watch.
    XRecordClientSpec clients = XRecordAllClients;
    auto* range = images.get();
    state->context = XRecordCreateContext (state->display, 0, &clients, 1, &range, 1);
    // The context is created on one connection and enabled on the other; the server must have
    // handled the creation before the second one names it.
    XSync (state->display, False);
    if (state->context == 0 || ! XRecordEnableContextAsync (state->recording, state->context, State::intercepted,
                                                            reinterpret_cast<XPointer> (state.get())))
        failure = "the X server refused to record";
}

PaintWatch::~PaintWatch()
{
    if (state->context != 0)
    {
        // Sent over the control connection, because the other is taken up by the recording. A
        // context exists only if both displays opened.
        XRecordDisableContext (state->display, state->context);
        XRecordFreeContext (state->display, state->context);
        XSync (state->display, False);
    }
    if (state->recording != nullptr)
        XCloseDisplay (state->recording);
    if (state->display != nullptr)
        XCloseDisplay (state->display);
}

namespace
{
    std::optional<pid_t> processOf (Display* display, Window window, Atom pidAtom)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) !=
            Success)
            return std::nullopt;
        std::optional<pid_t> pid;
        // Xlib returns items of format 32 as unsigned longs, even where a long has 64 bits. A
        // window without the property fails this test and gives no process.
        if (data != nullptr && format == 32 && count == 1)
            pid = static_cast<pid_t> (*reinterpret_cast<unsigned long*> (data));
        if (data != nullptr)
            XFree (data);
        return pid;
    }

    /** Waits until either connection has something to read, or the deadline. */
    bool wait (Display* events, Display* recording, PaintWatch::Clock::time_point deadline)
    {
        // Events Xlib has already queued would not wake the poll below, as they have left the
        // socket.
        if (XPending (events) > 0)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - PaintWatch::Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd connections[] = {{ConnectionNumber (events), POLLIN, 0}, {ConnectionNumber (recording), POLLIN, 0}};
        ::poll (connections, 2, static_cast<int> (left));
        // Also true when the poll timed out; the caller's next call then finds no time left.
        return true;
    }
} // namespace

PaintWatch::Times PaintWatch::waitForWindowOf (pid_t process, Clock::time_point deadline)
{
    Times times;
    if (failure != nullptr)
        return times;

    auto* display = state->display;
    // What came before this start belongs to other programs.
    XSync (display, True);
    // Requests recorded before this wait are read first, so that the clear below drops them as
    // well.
    XRecordProcessReplies (state->recording);
    state->drawn.clear();

    Window target = 0;
    unsigned short width = 0, height = 0;
    // The target's drawn area, from the drawings up to `counted`.
    Region covered = XCreateRegion();
    size_t counted = 0;
    // Counting restarts at the first drawing, so those read before the window's MapNotify was
    // handled are still included.
    auto aim = [&] (Window window)
    {
        target = window;
        XDestroyRegion (covered);
        covered = XCreateRegion();
        counted = 0;
    };

    while (! times.painted && wait (display, state->recording, deadline))
    {
        // Drawings first, then the events: a window's MapNotify is sent before any drawing in it is recorded.
        XRecordProcessReplies (state->recording);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == MapNotify && target == 0 && ! event.xmap.override_redirect &&
                processOf (display, event.xmap.window, state->pidAtom) == process)
            {
                XWindowAttributes attributes;
                // Fails if the window is already gone; the target then stays unset and the wait
                // goes on.
                if (XGetWindowAttributes (display, event.xmap.window, &attributes) != 0)
                {
                    aim (event.xmap.window);
                    width = static_cast<unsigned short> (attributes.width);
                    height = static_cast<unsigned short> (attributes.height);
                    times.mapped = Clock::now();
                }
            }
            else if (event.type == ConfigureNotify && target != 0 && event.xconfigure.window == target)
            {
                // The area already drawn is kept: a covered 300 x 200 window that grows to 400 x
                // 200 still needs the strip from x 300 to 399.
                width = static_cast<unsigned short> (event.xconfigure.width);
                height = static_cast<unsigned short> (event.xconfigure.height);
            }
            else if (event.type == UnmapNotify && target != 0 && event.xunmap.window == target)
            {
                aim (0);
            }
        }
        if (target == 0)
            continue;
        for (; counted < state->drawn.size(); ++counted)
            if (state->drawn[counted].drawable == target)
                XUnionRectWithRegion (&state->drawn[counted].area, covered, covered);
        // A 400 x 300 window drawn in two halves of 400 x 150 is only partly inside after the
        // first, and passes after the second.
        if (XRectInRegion (covered, 0, 0, width, height) == RectangleIn)
            times.painted = Clock::now();
    }
    XDestroyRegion (covered);
    return times;
}
} // namespace tsh::bench
