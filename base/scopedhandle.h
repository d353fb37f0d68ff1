#pragma once
// GENERICSCOPEDHANDLE: the one owner of a system handle. A TRAITS class says what the handle's
// type is, which value means "nothing" and how the system closes it:
//
//     struct TRAITS {
//         using HANDLETYPE = ...;
//         static HANDLETYPE NullHandle();
//         static bool IsValid(HANDLETYPE handle);
//         static bool Close(HANDLETYPE handle);    // true when the system closed it
//     };
//
// The owner closes its handle when it goes out of scope, on every path. It cannot be copied (two
// owners would close one handle twice); moving hands the handle on and leaves the source empty.
// Closing an empty owner does nothing, so Close may be called any number of times.

template <class TRAITS>
class GENERICSCOPEDHANDLE {
public:
    using HANDLETYPE = typename TRAITS::HANDLETYPE;

    GENERICSCOPEDHANDLE() = default;
    explicit GENERICSCOPEDHANDLE(HANDLETYPE handle) : Handle(handle) {}
    GENERICSCOPEDHANDLE(GENERICSCOPEDHANDLE&& other) noexcept : Handle(other.Take()) {}
    GENERICSCOPEDHANDLE& operator=(GENERICSCOPEDHANDLE&& other) noexcept
    {
        Set(other.Take());
        return *this;
    }
    GENERICSCOPEDHANDLE(const GENERICSCOPEDHANDLE&) = delete;
    GENERICSCOPEDHANDLE& operator=(const GENERICSCOPEDHANDLE&) = delete;
    ~GENERICSCOPEDHANDLE() { static_cast<void>(Close()); }

    bool IsValid() const { return TRAITS::IsValid(Handle); }
    // The handle, still owned here: the caller must not close it.
    HANDLETYPE Get() const { return Handle; }

    // Closes the handle held and owns the given one instead. The given handle is a new one even
    // when its value is the same: a library loaded again or a COM interface asked for again is
    // one more reference that must be given back once.
    void Set(HANDLETYPE handle)
    {
        static_cast<void>(Close());
        Handle = handle;
    }

    // Gives ownership up: from now on the caller closes the handle.
    [[nodiscard]] HANDLETYPE Take()
    {
        HANDLETYPE handle = Handle;
        Handle = TRAITS::NullHandle();
        return handle;
    }

    // Closes the handle now; false only when the system refused to close one that was held.
    bool Close()
    {
        if (!IsValid()) {
            Handle = TRAITS::NullHandle();
            return true;
        }
        return TRAITS::Close(Take());
    }

    // For a call that hands a new handle back through an out-parameter: what was held is closed
    // first, so that the call cannot overwrite a handle that nobody would close.
    HANDLETYPE* Receive()
    {
        static_cast<void>(Close());
        return &Handle;
    }

private:
    HANDLETYPE Handle = TRAITS::NullHandle();
};

// The part of the traits for the many kinds whose "nothing" is null.
template <class H>
struct NULLISNOTHING {
    using HANDLETYPE = H;
    static HANDLETYPE NullHandle() { return nullptr; }
    static bool IsValid(HANDLETYPE handle) { return handle != nullptr; }
};
