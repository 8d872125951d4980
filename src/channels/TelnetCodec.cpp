#include "TelnetCodec.h"

namespace ombrel::telnet {

std::string EscapeData(std::string_view data)
{
    std::string out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.push_back(c);
        if (static_cast<std::uint8_t>(c) == kIac)
            out.push_back(c);
    }
    return out;
}

std::string Negotiation(std::uint8_t verb, std::uint8_t option)
{
    return { static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option) };
}

std::string Subnegotiation(std::uint8_t option, std::string_view payload)
{
    std::string out { static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(option) };
    out += EscapeData(payload);
    out.push_back(static_cast<char>(kIac));
    out.push_back(static_cast<char>(kSe));
    return out;
}

Decoder::Decoder(Handlers handlers)
    : m_handlers(std::move(handlers))
{ }

void Decoder::FlushData()
{
    if (!m_run.empty() && m_handlers.data)
        m_handlers.data(m_run.data(), m_run.size());
    m_run.clear();
}

void Decoder::Feed(const std::uint8_t* bytes, std::size_t n)
{
    // The data bytes of one read are handed on as one run (a command in between splits it), so a
    // read stays one received block.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        switch (m_state) {
        case State::Data:
            if (b == kIac)
                m_state = State::Iac;
            else
                m_run.push_back(b);
            break;
        case State::Iac:
            if (b == kIac) {
                m_run.push_back(kIac); // a doubled IAC is one data byte
                m_state = State::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                m_verb = b;
                m_state = State::Verb;
            } else if (b == kSb) {
                m_state = State::SbOption;
            } else {
                // NOP, GA, DM, BRK and the other two-byte commands carry no data.
                m_state = State::Data;
            }
            break;
        case State::Verb:
            FlushData();
            if (m_handlers.negotiation)
                m_handlers.negotiation(m_verb, b);
            m_state = State::Data;
            break;
        case State::SbOption:
            m_sbOption = b;
            m_sbPayload.clear();
            m_sbOverflow = false;
            m_state = State::SbData;
            break;
        case State::SbData:
        case State::SbIac:
            if (m_state == State::SbData && b == kIac) {
                m_state = State::SbIac;
                break;
            }
            if (m_state == State::SbIac && b != kIac) {
                // IAC SE ends it; any other command inside a subnegotiation ends it too, since
                // waiting for an SE that never comes would swallow all further data.
                FlushData();
                if (!m_sbOverflow && m_handlers.subnegotiation)
                    m_handlers.subnegotiation(m_sbOption, m_sbPayload);
                m_sbPayload.clear();
                m_state = State::Data;
                break;
            }
            if (m_sbPayload.size() < kMaxSubnegotiation)
                m_sbPayload.push_back(static_cast<char>(b));
            else
                m_sbOverflow = true;
            m_state = State::SbData;
            break;
        }
    }
    FlushData();
}

} // namespace ombrel::telnet
