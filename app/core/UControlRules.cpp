/*
 * Derives from the selection and the edit state which controls of the settings and update panels
 * are shown or enabled, taking each family's offers from the capability table. Also holds small
 * helpers for those panels: shortening a path to a width, masking the stored family value, and
 * checking the parts of an address.
 */
#include "core/UControlRules.h"

#include "core/UCameraBackEnd.h"

#include <QDir>

TControlStates ComputeControlStates(const TControlInputs& in) {
  TControlStates s;
  const TFamilyCapabilities& can = CapabilitiesOf(in.Family);
  s.WebConfigEnabled = in.One;
  // The address panel needs exactly one camera that has a MAC and whose family has no web-page
  // settings.
  s.PanelIPADDRVisible = in.One && !can.WebPageSettings && in.HasMAC;
  s.PanelIPADDRKIVOVisible = in.One && can.WebPageSettings;
  s.DHCPEnabled = in.One;
  s.HostnameEnabled = in.One && can.HostName;
  s.MACEnabled = false;
  s.AddressFieldsEnabled = in.One && !in.DHCP;
  s.SetIPEnabled = in.Modified && !in.Invalid && !can.WebPageSettings;
  s.CancelIPEnabled = in.Modified;
  s.PanelUpdateV1Visible = in.One && can.WebPageUpdate;
  // UpdateNeedsLogin is what separates the V2 update panel from the KIVO one.
  s.PanelUpdateV2Visible = in.One && can.Update && !can.UpdateNeedsLogin;
  s.UpdateV2Enabled = in.One && in.UpdateFileV2Exists;
  s.PanelUpdateKIVOVisible = in.One && can.Update && can.UpdateNeedsLogin;
  s.UpdateKIVOEnabled = in.One && in.UpdateFileKIVOExists;
  // A reboot is requested by MAC address.
  s.RebootEnabled = in.One && in.HasMAC && can.Reboot;
  return s;
}

QString ShortenPath(const QString& path, const TTextWidth& width, int maximum) {
  // With no separator, cut is -1, so dir is empty and the whole path is the file name.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
  QString dir = path.left(cut + 1);
  const QString file = path.mid(cut + 1);
  QString marker;
  QString result = path;
  // Each pass drops one more character from the end of dir and puts ".../" before the file. Once
  // dir is empty, the marker goes as well, leaving the bare name. With "/" as separator, "/a/b/f"
  // becomes "/a/b.../f", then "/a/.../f".
  while ((!dir.isEmpty() || !marker.isEmpty()) && width(result) > maximum) {
    if (!dir.isEmpty()) {
      dir.chop(1);
      marker = QStringLiteral("...") + QDir::separator();
    } else {
      marker.clear();
    }
    result = dir + marker + file;
  }
  return result;
}

// Keeps the low seven bits: 0x82 gives 2.
std::int32_t ANPRTypeFromStored(std::int32_t value) { return value & 0x7F; }

bool IsValidAddressPart(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  // Text that is not a number counts as valid because its field shows 0. "x" passes, while "300"
  // and "-1" fail.
  if (!ok) return true;  // read as 0
  return value >= 0 && value <= 255;
}

QString AddressFieldText(const QString& part) {
  bool ok = false;
  part.toInt(&ok, 10);
  return ok ? part : QStringLiteral("0");
}
