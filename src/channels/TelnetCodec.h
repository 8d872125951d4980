#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel::telnet {

inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;
inline constexpr std::uint8_t kOptionComPort = 44;

/// Doubles every IAC so that data bytes pass a Telnet connection unchanged.
std::string EscapeData(std::string_view data);

/// "IAC verb option" for WILL, WONT, DO and DONT.
std::string Negotiation(std::uint8_t verb, std::uint8_t option);

/// "IAC SB option payload IAC SE" with the IACs of the payload doubled.
std::string Subnegotiation(std::uint8_t option, std::string_view payload);

/// Splits a Telnet byte stream into data and commands. Commands and subnegotiations may be cut
/// anywhere between two reads: the decoder keeps its state across Feed calls.
class Decoder {
public:
    struct Handlers {
        /// A run of data bytes (IAC IAC already undoubled); never empty.
        std::function<void(const std::uint8_t* data, std::size_t n)> data;
        /// WILL, WONT, DO or DONT with its option.
        std::function<void(std::uint8_t verb, std::uint8_t option)> negotiation;
        /// A complete subnegotiation's option and payload.
        std::function<void(std::uint8_t option, const std::string& payload)> subnegotiation;
    };

    explicit Decoder(Handlers handlers);

    void Feed(const std::uint8_t* bytes, std::size_t n);

    /// Longest subnegotiation payload kept; a longer one is dropped whole (a peer could otherwise
    /// grow it without end).
    static constexpr std::size_t kMaxSubnegotiation = 4096;

private:
    enum class State { Data, Iac, Verb, SbOption, SbData, SbIac };

    void FlushData();

    Handlers m_handlers;
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    std::uint8_t m_sbOption = 0;
    std::string m_sbPayload;
    bool m_sbOverflow = false;
    std::vector<std::uint8_t> m_run;
};

} // namespace ombrel::telnet
