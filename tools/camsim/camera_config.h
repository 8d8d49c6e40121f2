// One simulated camera as configured: who it is, what it reports and how it
// misbehaves. Every setting has a text key, shared by the configuration file and
// the command line, so both are read by the same applySetting().
#ifndef CAMSIM_CAMERA_CONFIG_H
#define CAMSIM_CAMERA_CONFIG_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/factory_param.h"

namespace camsim {

struct Application {
    std::string name;
    int32_t state = 12; // RUN
};

struct NetInterface {
    std::string name;
    bool dhcp = false;
    std::string mac;
    std::string ip;
    std::string netmask;
    std::string gateway;
    bool wifi = false;
    std::string ssid;
    std::string passphrase;
    int32_t wifi_mode = 0;    // 1 AP, 2 client
    int32_t wifi_channel = 0; // 0 = not given
};

// Calendar time with milliseconds, as the camera's clock reports it.
struct ClockTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// One feedback message of the update stream.
struct UpdateStep {
    int32_t status = 64;
    int32_t progress = 0;
    std::string text;
};

// Ways of sending a malformed answer.
enum class Malformed {
    None,
    Field,  // the payload's last field declares more bytes than follow
    Header, // the command header's magic is wrong
    Tbp,    // over UDP: the TBP packet index is out of sequence
    Huge,      // the command header claims a payload of 0x7FFFFFF8 bytes; the real one follows
    Truncated, // the answer stops halfway through the payload its header announces
    Trickle, // over TCP: the header announces a 1 MiB payload, then one byte of it every 200 ms
};

struct Misbehaviour {
    bool silent = false;                 // records requests, never answers
    int32_t delay_ms = 0;                // every answer waits this long
    int32_t refuse = 0;                  // error code put into answers; 0 = none
    std::vector<int32_t> refuse_commands; // empty: every command but keep-alives
    std::vector<int32_t> omit_codes;     // data codes left out of every answer
    Malformed malformed = Malformed::None;
    std::vector<int32_t> malformed_commands; // empty: every command but keep-alives
    int32_t drop_stream_after = -1;      // close the connection after this many feedback messages
    int32_t keepalive_answer_first = 0;  // keep-alives answered before ignoring starts
    int32_t keepalive_ignore = 0;        // keep-alives ignored then; -1 = for ever
    int32_t reboot_ms = 0;               // after a reboot, or an update's end: silent this long
    int32_t flood = 0;                   // datagram answers are sent this many times at once
    int32_t flood_interval_ms = 0;       // pause between two copies of a flood
    int32_t upload_stall_after = -1;     // stop reading an upload after this many bytes (keep the connection)
    int32_t upload_pause_ms = 0;         // pause after each 64 KiB of an upload read
    // KORDEX datagram answers:
    bool short_answer = false;           // the header states 8 payload bytes more than are sent
    std::vector<int32_t> short_commands; // ... in answers to these commands only; empty: every one
    int32_t split_bytes = 0;             // message bytes per datagram; 0 = the full 1440
    int32_t garbage = 0;                 // stray datagrams sent before each answer
    std::vector<int32_t> silent_commands; // these commands go unanswered (recorded all the same)
    int32_t duplicate_datagram = -1;     // this datagram (index from 0) of each answer is sent twice
    std::string answer_as;               // also answers requests to this MAC, naming it as its own
    int32_t unfinished_bytes = 0;        // instead of an answer: this many bytes of one, never finished
    int32_t file_length_extra = 0;       // a file answer's length word states this many bytes more
    bool count_answers = false;          // each discovery answer names how many went before it, so
                                         // that a camera's answers to repeated probes differ
};

struct CameraConfig {
    std::string family = "kordexv2";
    std::string ip;
    std::string mac;
    int32_t serial = 0;
    std::string device_type = "KXV2-200";
    std::string netbios;
    std::string description = "ZUNA KORDEX camera"; // KORDEX discovery text
    int32_t kordex_keys = 0; // KORDEX item numbering 1 to 3; 0 = by the camera's position
    std::string device_ini;  // KORDEX starting device.ini (setting device_ini_file); empty = camsim's own
    int32_t board_code = 42;
    std::vector<Application> apps;
    std::string boot_version = "1.4.2";
    std::string image_version = "2.6.0-r17";
    // After an update or a reboot the camera comes back with this image version; empty: the same.
    std::string next_image_version;
    std::string kernel_version = "5.10.120";
    std::string filesystem_version = "2.6.0";
    std::string driver_version = "3.1.7";
    std::vector<int32_t> fpga = {0x00020104, 0x00010003};
    std::optional<ClockTime> gmt_time; // unset: the host's clock
    int32_t tz_offset_min = 60;
    std::string timezone = "CET-1CEST";
    bool month_first = false; // date-time byte order: day first unless set
    int32_t value_12025 = 7;
    FactoryParam_T factory{}; // the library's record; -1 and "" are left out
    std::string factory_codes = "FC-0001-A";
    std::vector<NetInterface> interfaces;
    std::vector<UpdateStep> update_steps;
    int32_t update_interval_ms = 50;
    bool update_end = true; // send the end message after the feedback
    // KIVO: the model line of the answer to a greeting, or the whole answer instead of
    // the usual three lines, and how many times it is sent.
    std::string kivo_model = "KIVO-X2";
    std::optional<std::string> kivo_answer;
    int32_t kivo_answers = 1;
    Misbehaviour misbehave;
};

// A camera numbered `index` (0-based) of a set that starts at `base_ip`.
// Fails (empty optional) when the address cannot be formed.
std::optional<CameraConfig> defaultCamera(int index, const std::string &base_ip, std::string &error);

// Applies one key=value setting. Gives false with a reason for an unknown key or a
// value that does not parse.
bool applySetting(CameraConfig &camera, const std::string &key, const std::string &value,
                  std::string &error);

// Decimal or 0x-hexadecimal, signed, within 32 bits (hex may use all 32); blanks around
// the number are ignored.
std::optional<int32_t> parseInt(const std::string &text);

// Dotted IPv4 text <-> host-order number.
std::optional<uint32_t> parseIPv4(const std::string &text);
std::string formatIPv4(uint32_t address);

// "00:50:C2:52:88:99" -> the six octets in text order.
std::optional<std::vector<uint8_t>> parseMac(const std::string &text);

} // namespace camsim

#endif
