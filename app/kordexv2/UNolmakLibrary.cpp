/*
 * Loads libnolmak with dlopen and fills the function table with dlsym. Load picks the file (beside
 * the executable, then the build tree's copy, then the loader's search), LoadFile opens one path,
 * and Bind resolves every function into a local table. That table replaces *this only when no
 * function is missing, so a failed bind leaves the table that Load or LoadFile already emptied.
 * After a successful bind the library handle is never closed.
 */
#include "kordexv2/UNolmakLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <dlfcn.h>
#include <type_traits>

const char* const TNolmakLibrary::FileName = "libnolmak.so.1";

namespace {

void* Open(const QString& path, QString& reason) {
  // RTLD_NOW resolves the library's own undefined symbols at once, so a broken dependency fails
  // here rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
  void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  // dlerror is read at once, because the next dl call would replace its message.
  if (library == nullptr) reason = QString::fromLocal8Bit(dlerror());
  return library;
}

}  // namespace

bool TNolmakLibrary::Load(QString& error) {
  QString folder;
  if (QCoreApplication::instance() != nullptr) {
    folder = QCoreApplication::applicationDirPath();
    // Beside the executable, as the program is shipped.
    const QString beside = QDir(folder).filePath(FileName);
    // A copy beside the executable is taken even when it fails to load; the later searches are
    // then not tried.
    if (QFile::exists(beside)) return LoadFile(beside, error);
#if defined(VISTELLO_BUILD_TREE) && defined(NOLMAK_BUILD_FOLDER)
    // An executable of the build tree takes the library built with it.
    const QString built = QDir(QStringLiteral(NOLMAK_BUILD_FOLDER)).filePath(FileName);
    if (folder.startsWith(QStringLiteral(VISTELLO_BUILD_TREE "/")) && QFile::exists(built))
      return LoadFile(built, error);
#endif
  }
  // The loader's search: an installed program's run path, then the system's library folders.
  *this = TNolmakLibrary{};
  QString reason;
  // The bare file name, with no slash, makes dlopen use the loader's search path.
  void* library = Open(FileName, reason);
  if (library == nullptr) {
    // The folder part is left out when no application object exists, since no folder was looked in
    // then.
    error = QCoreApplication::translate("NolmakLibrary", "The camera library %1 is neither beside the program%2 nor in the system's library "
                           "folders (%3).")
                .arg(FileName, folder.isEmpty() ? QString() : QCoreApplication::translate("NolmakLibrary", " in %1").arg(folder), reason);
    return false;
  }
  return Bind(library, FileName, error);
}

bool TNolmakLibrary::LoadFile(const QString& path, QString& error) {
  *this = TNolmakLibrary{};
  QString reason;
  void* library = Open(path, reason);
  if (library == nullptr) {
    error = QCoreApplication::translate("NolmakLibrary", "The camera library %1 cannot be loaded (%2).").arg(path, reason);
    return false;
  }
  return Bind(library, path, error);
}

bool TNolmakLibrary::Bind(void* library, const QString& path, QString& error) {
  TNolmakLibrary bound;
  QStringList missing;
  // Each missing name is collected instead of stopping at the first, so the message lists them
  // all; the slot is set even when the symbol is null.
  auto bind = [&](auto& slot, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) missing << QString::fromLatin1(name);
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
  };
  bind(bound.Create, "nolmak_create");
  bind(bound.Destroy, "nolmak_destroy");
  bind(bound.SetLocalIP, "nolmak_set_local_ip");
  bind(bound.DiscoverAllDevices, "nolmak_discover_all_devices");
  bind(bound.LastFoundDevices, "nolmak_last_found_devices");
  bind(bound.GetInfo, "nolmak_get_info");
  bind(bound.SetNetworkParams, "nolmak_set_network_params");
  bind(bound.UpdateGPG, "nolmak_update_gpg");
  bind(bound.UpdateGPGProgress, "nolmak_update_gpg_progress");
  // Resolved without the bind lambda, so its absence neither counts as missing nor fails the load.
  bound.SendReboot = reinterpret_cast<decltype(&nolmak_send_reboot)>(dlsym(library, "nolmak_send_reboot"));
  if (!missing.isEmpty()) {
    // Closed on failure, since no table keeps the handle.
    dlclose(library);
    // One missing name takes the singular message; two or more take the plural, with the names
    // joined by commas.
    error = (missing.size() > 1 ? QCoreApplication::translate("NolmakLibrary", "The camera library %1 lacks the functions %2.")
                                : QCoreApplication::translate("NolmakLibrary", "The camera library %1 lacks the function %2."))
                .arg(path, missing.join(QStringLiteral(", ")));
    return false;
  }
  // Never closed: a worker thread may still be inside the library when its waiter returns.
  bound.FPath = path;
  *this = bound;
  return true;
}

bool TNolmakLibrary::IsLoaded() const {
  // SendReboot is not checked, so a library without it still counts as loaded.
  return Create != nullptr && Destroy != nullptr && SetLocalIP != nullptr && DiscoverAllDevices != nullptr &&
         LastFoundDevices != nullptr && GetInfo != nullptr && SetNetworkParams != nullptr && UpdateGPG != nullptr &&
         UpdateGPGProgress != nullptr;
}

// Empty until a bind has succeeded.
const QString& TNolmakLibrary::Path() const { return FPath; }
