// The text a key types in the keyboard layout, and a dead key's mark put on
// the key typed after it. The plain text reads the key state it is given and
// leaves the calling thread's dead-key state as it found it; the mark waits
// in a Typing of the caller's (the console's line, the menu's entry).
#pragma once
#include <cstdint>
#include <string>

namespace keytext {

// The layout's ToUnicode and MapVirtualKeyW's MAPVK_VK_TO_CHAR (null: the
// system's own). Tests give a layout of their own.
using ToUnicodeFn = int(__stdcall*)(unsigned vk, unsigned scan, const unsigned char* state, wchar_t* units, int count,
                                    unsigned flags);
using ToCharFn = unsigned(__stdcall*)(unsigned vk);
void setLayout(ToUnicodeFn unicode, ToCharFn character);

// A 256-byte key state: 0x80 for each of Shift, Ctrl and Alt (and their left
// and right keys) that down() says is down, Caps Lock's toggle when caps.
void keyState(bool (*down)(unsigned vk), bool caps, uint8_t state[256]);

// What the key types with that state: UTF-8, empty for a key that types
// nothing (a control character, a dead key, vk 256 and up). *dead tells a
// dead key.
std::string plainText(unsigned vk, const uint8_t state[256], bool* dead = nullptr);

// Shift, Ctrl, Alt, their left and right keys, and the toggle keys: pressed,
// they spend no waiting mark.
bool isModifier(unsigned vk);

// A dead key's mark waiting for the key after it.
class Typing {
 public:
  // The text of a key pressed with that state, whose plain text (as
  // plainText gives it, or as the caller reads it) is given: a dead key
  // types nothing and waits; the key after it types what the layout makes
  // of the two (an accented letter, or the mark and the key's text), and a
  // key that types nothing spends the mark. A modifier leaves it waiting.
  std::string type(unsigned vk, const uint8_t state[256], const std::string& plain, bool dead);
  void clear() { waiting_ = false; }
  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
  unsigned vk_ = 0;
  uint8_t state_[256] = {};
};

}  // namespace keytext
