/*
 * Builds SimOptions from the command line and from INI files given with --config. Global settings
 * from a file are applied as soon as that file is read. Global options from the command line are
 * collected and applied after the loop, so they override the files. Camera settings of both
 * sources gather as PendingSetting entries, where camera 0 means every camera. They are applied
 * only after the camera list is built from defaultCamera: all-camera settings first, then
 * single-camera ones, each group in the order given.
 */
#include "sim_options.h"

#include <fstream>
#include <sstream>

#include "text_util.h"

namespace camsim {

namespace {

// Splits at the first '=' and trims both sides. It fails with no '=', with '=' first, or with a
// key that is empty after trimming (" =x"). An empty value is accepted.
bool splitAssignment(const std::string &text, std::string &key, std::string &value)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    key = trim(text.substr(0, eq));
    value = trim(text.substr(eq + 1));
    return !key.empty();
}

// Bounds are inclusive. out is left unchanged when the text is not a number or lies out of range.
bool parseNumber(const std::string &text, long min, long max, long &out)
{
    const auto v = parseInt(text);
    if (!v || *v < min || *v > max)
        return false;
    out = *v;
    return true;
}

// Global settings shared by the file's [camsim] section and the options of the
// same name.
struct Globals {
    // 0 means unset; parseOptions then uses 3 cameras.
    long cameras = 0;
    // Passed with each camera's index to defaultCamera.
    std::string base_ip = "198.18.1.10";
};

// base_ip and record_limit accept both underscore and hyphen spellings, so file keys and option
// names without "--" reach the same setting.
bool applyGlobal(const std::string &key, const std::string &value, SimOptions &options, Globals &g,
                 std::string &error)
{
    long n = 0;
    if (key == "cameras") {
        if (!parseNumber(value, 1, kMaxCameras, n)) {
            error = "cameras: expected 1 to " + std::to_string(kMaxCameras) + ", got " + value;
            return false;
        }
        g.cameras = n;
    } else if (key == "base_ip" || key == "base-ip") {
        g.base_ip = value;
    } else if (key == "port") {
        if (!parseNumber(value, 1, 65535, n)) {
            error = "port: expected 1 to 65535, got " + value;
            return false;
        }
        options.port = static_cast<uint16_t>(n);
    } else if (key == "record") {
        options.record_path = value;
    } else if (key == "record_limit" || key == "record-limit") {
        // 0 to 2^30 bytes per line.
        if (!parseNumber(value, 0, 1 << 30, n)) {
            error = "record_limit: expected a byte count, got " + value;
            return false;
        }
        options.record_limit = static_cast<int32_t>(n);
    } else if (key == "ready") {
        options.ready_path = value;
    } else if (key == "verbose") {
        // Any value but "0" turns it on, an empty one included.
        options.verbose = value != "0";
    } else {
        // This is also where mistyped command-line options are reported, since they are stored as
        // globals.
        error = "unknown global setting: " + key;
        return false;
    }
    return true;
}

// "[N.]key=value" of --set.
bool parseSet(const std::string &text, PendingSetting &set, std::string &error)
{
    std::string key, value;
    if (!splitAssignment(text, key, value)) {
        error = "--set expects [N.]key=value, got " + text;
        return false;
    }
    // 0 means every camera unless a numeric prefix follows.
    set.camera = 0;
    const auto dot = key.find('.');
    long n = 0;
    // The part before the first dot counts only if it is a number from 1 to kMaxCameras.
    // "2.iface.1=x" gives camera 2, key "iface.1", while "iface.1=x" and "0.serial=x" keep their
    // whole key for every camera.
    if (dot != std::string::npos && parseNumber(key.substr(0, dot), 1, kMaxCameras, n)) {
        set.camera = static_cast<int>(n);
        key = key.substr(dot + 1);
    }
    set.key = key;
    set.value = value;
    return true;
}

bool readFile(const std::string &path, std::string &text, std::string &error)
{
    // Reads the whole file through rdbuf into one string.
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

const char *usage()
{
    return "usage: camsim [options]\n"
           "  --cameras N         number of cameras, 1 to 2000 (default 3)\n"
           "  --base-ip A.B.C.D   address of the first camera; the others follow (default 198.18.1.10)\n"
           "  --port N            NTCP port (default 42000)\n"
           "  --config FILE       settings file (INI: [camsim], [camera] for all, [camera N] for one)\n"
           "  --set [N.]key=value one camera setting, for camera N (1-based) or for all\n"
           "  --record FILE       append one line per received message\n"
           "  --record-limit N    payload bytes written per line (default 4096)\n"
           "  --ready FILE        written once every camera listens\n"
           "  --verbose           print library diagnostics\n"
           "Camera settings: family ip mac serial device_type netbios board_code apps boot_version\n"
           "  image_version kernel_version filesystem_version driver_version fpga gmt_time tz_offset_min\n"
           "  timezone date_order value_12025 factory_3001..factory_3008 factory_head.N\n"
           "  factory_head_count factory_codes iface.N interfaces update_feedback update_interval_ms\n"
           "  update_end silent delay_ms refuse refuse_commands omit_codes malformed malformed_commands\n"
           "  drop_stream_after keepalive_answer_first keepalive_ignore no_keepalive reboot_ms\n"
           "  next_image_version (after an update or a reboot; with reboot_ms the camera is silent\n"
           "  that long first: a camera that reboots after its update)\n"
           "A camera given a new address (KORDEX V2: new settings of its first interface, at once;\n"
           "  KORDEX: its device.ini, at its reboot) is away reboot_ms, then answers from that address\n"
           "  only; camsim adds the address to the interface of the camera's first address when it\n"
           "  is not on this host yet, inside 198.18.0.0/15 only (outside it the camera stays silent)\n"
           "  flood (datagram answers sent N times at once) flood_interval_ms (pause between copies)\n"
           "  malformed: field header tbp huge (payload size 0x7FFFFFF8) truncated (half the payload) trickle (TCP)\n"
           "  upload_stall_after upload_pause_ms count_answers (each discovery answer adds an application\n"
           "  \"answers\" whose state counts the answers before it)\n"
           "  kivo_model kivo_answer (the whole answer; escapes \\r \\n \\t \\\\ \\xHH) kivo_answers\n"
           "  description kordex_keys device_ini_file short_answer short_commands\n"
           "  split_bytes garbage silent_commands\n"
           "  duplicate_datagram answer_as unfinished_bytes file_length_extra (KORDEX; flood and\n"
           "  flood_interval_ms hold for its answers too)\n"
           "  The texts netbios, description, image_version, next_image_version and the names of apps\n"
           "  take the escapes of kivo_answer, so that a camera can report any text (a line break, a\n"
           "  formula; \\x2C a comma in an application's name)\n"
           "Families (family=...): kordexv2 (NTCP, port 42000), kivo (greeting to 239.192.13.230:4800;\n"
           "  silent and delay_ms apply to its answers too), kordex (datagrams on UDP port 1003)\n"
           "Faults: upload_stall_after=N reads an upload's first N bytes and then\n"
           "  no more, keeping the connection; upload_pause_ms=N pauses after each 64 KiB read.\n"
           "  malformed=trickle (TCP): each answer announces a 1 MiB payload and sends one byte\n"
           "  of it every 200 ms. A camera silent after accepting an update: update_feedback=\n"
           "  and update_end=0; one that never gets past IN PROGRESS: update_feedback=64:50:x\n"
           "  and update_end=0.\n"
           "  silent_commands=4098,4120 leaves those commands unanswered (KORDEX V2 too, e.g. 0xAA03).\n"
           "  KORDEX: duplicate_datagram=N\n"
           "  sends datagram N (from 0) of each answer twice; answer_as=MAC also answers requests to\n"
           "  that MAC, naming it in the datagram headers; unfinished_bytes=N sends N bytes of an\n"
           "  answer whose last datagram never comes, instead of the answer; file_length_extra=N\n"
           "  states N bytes more in a file answer's length word than follow; short_commands=4098\n"
           "  limits short_answer to those commands.\n";
}

// Works line by line: blank lines and lines opening with '#' or ';' are skipped. Section headers
// set where the following keys go, and the section lasts until the next header. Entries are
// appended to settings, never cleared. Every error carries "line N: ".
bool parseConfigText(const std::string &text, FileSettings &settings, std::string &error)
{
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    enum { None, Global, Camera } section = None;
    int camera = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        const std::string where = "line " + std::to_string(line_no) + ": ";
        if (t.front() == '[') {
            if (t.back() != ']') {
                error = where + "unterminated section";
                return false;
            }
            // Inner spaces are trimmed, so "[ camera 2 ]" works.
            const std::string name = trim(t.substr(1, t.size() - 2));
            long n = 0;
            if (name == "camsim") {
                section = Global;
            } else if (name == "camera") {
                section = Camera;
                camera = 0;
            } else if (name.rfind("camera ", 0) == 0 && parseNumber(trim(name.substr(7)), 1, kMaxCameras, n)) {
                section = Camera;
                camera = static_cast<int>(n);
            } else {
                error = where + "unknown section [" + name + "]";
                return false;
            }
            continue;
        }
        std::string key, value;
        if (!splitAssignment(t, key, value)) {
            error = where + "expected key=value";
            return false;
        }
        // [camera] stores camera 0, i.e. all cameras.
        if (section == Camera)
            settings.sets.push_back({camera, key, value});
        else if (section == Global)
            settings.globals.emplace_back(key, value);
        else {
            error = where + "setting outside a section";
            return false;
        }
    }
    return true;
}

bool parseOptions(int argc, const char *const argv[], SimOptions &options, std::string &error)
{
    Globals g;
    std::vector<PendingSetting> sets;
    std::vector<std::pair<std::string, std::string>> command_line_globals;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as the value, advancing i; fails at the end of argv.
        auto next = [&](std::string &out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--help" || arg == "-h") {
            // Returns at once; the arguments after it are not examined.
            options.help = true;
            return true;
        } else if (arg == "--verbose") {
            // The only option without a value.
            command_line_globals.emplace_back("verbose", "1");
        } else if (arg == "--config") {
            std::string text;
            FileSettings file;
            // Each file's globals apply immediately, so a later --config overrides an earlier one.
            // Its camera settings join the others in command-line order.
            if (!next(value) || !readFile(value, text, error))
                return false;
            if (!parseConfigText(text, file, error)) {
                // Adds the file path in front of the "line N:" error.
                error = value + ": " + error;
                return false;
            }
            for (const auto &[k, v] : file.globals)
                if (!applyGlobal(k, v, options, g, error))
                    return false;
            sets.insert(sets.end(), file.sets.begin(), file.sets.end());
        } else if (arg == "--set") {
            PendingSetting set;
            if (!next(value) || !parseSet(value, set, error))
                return false;
            sets.push_back(set);
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            // --cameras, --base-ip, --port, --record, --record-limit, --ready
            if (!next(value))
                return false;
            // Any other "--name value" is kept under name and checked only by applyGlobal after
            // the loop. A bare "--" is not caught here and falls through as an unexpected
            // argument.
            command_line_globals.emplace_back(arg.substr(2), value);
        } else {
            error = "unexpected argument: " + arg;
            return false;
        }
    }
    // The command line wins over the file.
    for (const auto &[k, v] : command_line_globals)
        if (!applyGlobal(k, v, options, g, error))
            return false;

    // The count grows to the highest camera a setting names. Example: with no cameras setting and
    // "--set 5.serial=x" the count is 5. With cameras=2 and a [camera 4] section it is 4.
    long count = g.cameras > 0 ? g.cameras : 3;
    for (const auto &s : sets)
        count = std::max<long>(count, s.camera);
    // The list is rebuilt whole, so only the final count matters.
    options.cameras.clear();
    for (int i = 0; i < count; ++i) {
        auto camera = defaultCamera(i, g.base_ip, error);
        if (!camera)
            return false;
        options.cameras.push_back(*camera);
    }
    // Settings for every camera first, then those for one camera, each in order.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto &s : sets) {
            // Pass 0 handles camera-0 settings, pass 1 the single-camera ones, so one camera's
            // setting beats an all-camera one wherever each appears. Example: "--set 2.silent=1
            // --set silent=0" leaves camera 2 silent.
            if ((pass == 0) != (s.camera == 0))
                continue;
            for (int i = 0; i < count; ++i) {
                if (s.camera != 0 && s.camera != i + 1)
                    continue;
                // Each setting applies to one matching camera or to all; applySetting reports
                // unknown keys or bad values.
                if (!applySetting(options.cameras[static_cast<size_t>(i)], s.key, s.value, error)) {
                    // Names the 1-based camera in front of applySetting's message.
                    error = "camera " + std::to_string(i + 1) + ": " + error;
                    return false;
                }
            }
        }
    return true;
}

} // namespace camsim
