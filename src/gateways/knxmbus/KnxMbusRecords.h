#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel::knxmbus {

inline constexpr int kMaxMeters = 25;
inline constexpr int kMaxValues = 200;
inline constexpr std::size_t kDescriptionSize = 31; // 30 characters and the NUL
inline constexpr std::size_t kMaxDescription = 30;

/// Meter flag bits.
inline constexpr std::uint16_t kMeterInUse = 0x0001;
inline constexpr std::uint16_t kMeterSecondary = 0x0002;
inline constexpr std::uint16_t kMeterPrimary = 0x0008;
inline constexpr std::uint16_t kMeterSndNke = 0x0010;

/// Value send-flag bits.
inline constexpr std::uint8_t kSendAfterReadout = 0x01;
inline constexpr std::uint8_t kSendOnChange = 0x02;

/// A description field: 31 bytes as they are stored, plus helpers that never read past them.
struct Description {
    std::array<char, kDescriptionSize> bytes {};

    /// The characters before the first NUL, at most 30.
    [[nodiscard]] std::string Text() const;
    /// Stores at most 30 characters, NUL-padded; returns the number stored.
    std::uint8_t Set(std::string_view text);
    bool operator==(const Description&) const = default;
};

/// The gateway's own settings: 21 bytes, little-endian.
struct GatewayRecord {
    static constexpr std::size_t kSize = 21;
    std::array<std::uint8_t, 2> reserved0 {};
    std::uint16_t physicalAddress = 0x11FE;
    std::uint8_t parameter1 = 0;
    std::uint8_t parameter2 = 100;
    std::uint8_t autoAck = 1;
    std::uint16_t aliveGa = 0;
    std::uint16_t mbusOkGa = 0;
    std::uint16_t sendInterval = 0;
    std::uint16_t sendIntervalCopy = 0;
    std::uint16_t parameterWord = 0;
    std::array<std::uint8_t, 4> reserved17 {};

    void Write(std::uint8_t* out) const;
    static GatewayRecord Read(const std::uint8_t* in);
    bool operator==(const GatewayRecord&) const = default;
};

/// One M-Bus meter: 56 bytes. Links are slot numbers (1-based, 0 = none) in memory as on disk.
struct MeterRecord {
    static constexpr std::size_t kSize = 56;
    std::uint8_t kind = 0;
    std::uint8_t number = 0;
    std::array<std::uint8_t, 4> address {};
    std::uint16_t okGa = 0;
    std::uint16_t statusGa = 0;
    std::uint16_t readoutGa = 0;
    std::uint16_t pollInterval = 0;
    std::uint16_t pollIntervalCopy = 0;
    std::uint8_t mbusPause = 0;
    std::uint8_t extendedTimeout = 0;
    std::uint16_t flags = 0;
    Description description;
    std::uint8_t descriptionLength = 0;
    std::uint16_t firstValue = 0;

    [[nodiscard]] bool IsSecondary() const { return (flags & kMeterSecondary) != 0; }
    void Write(std::uint8_t* out) const;
    static MeterRecord Read(const std::uint8_t* in);
    bool operator==(const MeterRecord&) const = default;
};

/// One measured value: 57 bytes.
struct ValueRecord {
    static constexpr std::size_t kSize = 57;
    std::uint8_t kind = 0;
    std::uint8_t number = 0;
    std::uint16_t meter = 0;
    std::uint8_t dataIndex = 0;
    std::uint16_t ga = 0;
    std::array<std::uint8_t, 4> reserved9 {};
    std::uint8_t dataFormat = 0;
    std::uint8_t formatOption = 0;
    std::uint8_t scaling = 0;
    std::uint8_t sendFlags = 0;
    Description description;
    std::uint8_t descriptionLength = 0;
    std::uint16_t next = 0;
    std::uint16_t previous = 0;

    void Write(std::uint8_t* out) const;
    static ValueRecord Read(const std::uint8_t* in);
    bool operator==(const ValueRecord&) const = default;
};

} // namespace ombrel::knxmbus
