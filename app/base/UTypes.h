// Types that the whole program shares: the camera family and one camera's record.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

enum TANPRType : std::uint8_t {
  ANPR_ANY = 0,
  ANPR_KORDEX = 1,
  ANPR_KORDEX_V2 = 2,
  ANPR_KIVO = 3,
};

// One camera as the back-ends hand it to the device table.
struct TNetWorkInfo final {
  TANPRType ANPRType = ANPR_ANY;
  std::int32_t SerialNumber = 0;
  bool DHCP = false;
  QString MACAddress;
  QString IPAddress;
  QString NetMask;
  QString Gateway;
  QString HostName;
  QString Description;
  // The local interface address the camera answered on; empty when not known (a camera added
  // by hand). Commands on the camera go out from this interface.
  QString Network;
  // The firmware version, where the family's answer carries one; empty otherwise.
  QString Firmware;

  void Reset();
  bool operator==(const TNetWorkInfo&) const = default;
};

// Whether two MAC address texts name the same camera. Families and users write one address
// in either letter case and with ':' or '-' between its bytes; every comparison of cameras by
// MAC goes through this one rule, so a device cannot pass for another by its spelling.
bool SameMAC(const QString& a, const QString& b);
// The one spelling of a MAC address text under that rule: upper case, ':' between the bytes;
// empty for none. Keys of stored records use it.
QString MACIdentity(const QString& mac);

// The routine, bound to its owner, through which the back-ends deliver each camera they find.
// The callee copies what it keeps: the record may be refilled after the call.
using TDeviceCallback = std::function<void(const TNetWorkInfo& info)>;

// Takes one complete KORDEX answer (valid only during the call) and gives a Boolean.
using TReplyCallback = std::function<bool(const unsigned char* answer, int length)>;

// Takes the standard-output and standard-error text of a child process that arrived since
// the previous call; either may be empty.
using TOutputCallback = std::function<void(const QString& output, const QString& errorOutput)>;

// Row texts of the camera-family list; row i stands for the family of value i.
const QStringList& ANPRTypeTexts();

// The family whose row text equals the text, or -1 when no row has it.
int ANPRTypeFromText(const QString& text);

// The application title: window captions and dialog titles start with it.
inline constexpr char ApplicationTitle[] = "TOVRA VISTELLO";
