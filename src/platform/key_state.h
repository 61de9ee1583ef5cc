#pragma once
// Asynchronous key state, asked by virtual-key code (8 Backspace, 13 Enter,
// 16 Shift, 17 Ctrl, 18 Alt, 27 Esc, 65..90 letters, 112..123 F1..F12, ...).
//
// Two questions are asked of a key:
//   down    - the key is held now;
//   touched - the key is held now or was pressed since the previous question
//             about that key.
// Every question about a key (either kind) clears its "pressed since" mark,
// so two pollers of the same key share one mark.
//
// KeyStateTable is the plain, thread-safe table behind the application's key
// tracker (platform/keys.h feeds it from Qt key events). Tests and engine code
// that need a scripted keyboard use a KeyStateTable directly.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace zv::platform {

struct KeyQuery {
    bool down = false;         // held now
    bool pressedSince = false; // pressed at least once since the previous query
    bool touched() const { return down || pressedSince; }
};

class IKeyState {
public:
    virtual ~IKeyState() = default;
    // One query of the key: answers both questions and clears the
    // pressed-since mark. Codes outside 0..255 are never down.
    virtual KeyQuery QueryKey(int vk) = 0;

    bool KeyDown(int vk) { return QueryKey(vk).down; }
    bool KeyTouched(int vk) { return QueryKey(vk).touched(); }
};

class KeyStateTable : public IKeyState {
public:
    KeyQuery QueryKey(int vk) override;

    void Press(int vk);
    void Release(int vk);
    // Every key up (the application lost the keyboard); marks are kept.
    void ReleaseAll();
    // Peek without clearing the pressed-since mark.
    bool IsDown(int vk) const;

private:
    static constexpr uint8_t kDown = 1;
    static constexpr uint8_t kPressed = 2;
    std::array<std::atomic<uint8_t>, 256> keys_{};
};

}  // namespace zv::platform

namespace zv {
using platform::IKeyState;

// Null-safe front doors: with no key state installed no key is ever down.
inline bool KeyDown(const std::shared_ptr<IKeyState>& keys, int vk) {
    return keys && keys->KeyDown(vk);
}
inline bool KeyTouched(const std::shared_ptr<IKeyState>& keys, int vk) {
    return keys && keys->KeyTouched(vk);
}
}  // namespace zv
