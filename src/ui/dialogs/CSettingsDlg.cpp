/*
 * Builds the port settings dialog and carries values between its controls and the settings model,
 * which decides what is visible, what a picked set brings, what is refused and what is stored.
 * ShowValues fills the controls and ReadControls gathers them into the same struct, so picking or
 * deleting a set is a round trip: read, let the model change the values, show them. m_loaded,
 * m_portNumber and m_ports carry along what the controls do not hold in full. CreateControls must
 * run first, as the other methods use the control pointers unchecked.
 */
#include "CSettingsDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

#include "ToolbarIcons.h"
#include "app/SettingsRecord.h"
#include "platform/SystemText.h"
#include "platform/UserPrompt.h"
#include "platform/Windows1252.h"

namespace ombrel {

namespace {

// For settings texts, where one byte is one character: the byte E4 becomes "ä". Device names and
// paths are UTF-8 and go through SystemText, or an "ä" in a path would show as two characters.
QString FromBytes(const std::string& bytes)
{
    return QString::fromStdU16String(Windows1252ToUtf16(bytes));
}

std::string ToBytes(const QString& text)
{
    return Utf16ToWindows1252(text.toStdU16String());
}

// Sets no validator, so any text can be typed and reaches the model as it stands. The address and
// log file fields are made here too.
QLineEdit* NumberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The fixed lists are stored by index, so the order of their entries carries the meaning: in
// crlfMode 0 is CRLF, 1 is CR and 2 is LF. Inserting an entry in the middle would change what
// stored sets mean.
QComboBox* DropList(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(entries);
    return list;
}

void SetItems(QComboBox* box, const std::vector<std::string>& items)
{
    // Clearing the box and adding the first entry both change the current index, and with it the
    // text of an editable box. Callers therefore set index and text after the refill, not before.
    box->clear();
    for (const std::string& item : items)
        box->addItem(FromBytes(item));
}

/// Device names and paths come from the system and name files: UTF-8, not settings text.
void SetSystemItems(QComboBox* box, const std::vector<std::string>& items)
{
    box->clear();
    for (const std::string& item : items)
        box->addItem(SystemText(item));
}

/// The name field: a set is loaded only when it is picked from the list (the popup, the arrow
/// keys, the wheel). Return or leaving the field after typing a stored name also makes the combo
/// box report that entry, and that must keep the values on screen: OK stores them under the name.
class SetNameBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    /// Whether the activation being handled came from a pick; forgets it.
    bool TakePick() { return std::exchange(m_picked, false); }

    void showPopup() override
    {
        // Opening the popup announces a pick; hidePopup takes that back when none follows.
        m_picked = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // A pick from the popup is reported right after it closes; a popup closed without one
        // must not make the next typed name count as picked.
        QTimer::singleShot(0, this, [this] { m_picked = false; });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The flag must be right before the base class handles the key, since that call emits the
        // activation in which OnSetSelected reads it. An arrow key loads the set it moves to.
        // Return clears the flag, so typing "Lab" and pressing Return keeps the values on screen
        // even when a set "Lab" is stored.
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_picked = true;
            break;
        default:
            m_picked = false;
            break;
        }
        QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // Set ahead of the base class for the same reason as in keyPressEvent.
        m_picked = true;
        QComboBox::wheelEvent(event);
    }

private:
    bool m_picked = false;
};

} // namespace

CSettingsDlg::CSettingsDlg(SettingsStore& store, SettingsRecord& record, int fontSize,
    IUserPrompt& prompt, UsbDeviceLister usbDevices, QWidget* parent, SerialPortLister serialPorts)
    : QDialog(parent)
    , m_record(record)
    , m_prompt(prompt)
    , m_model(store, std::move(usbDevices), std::move(serialPorts))
    , m_fontSize(fontSize)
{
    setWindowTitle(tr("Port settings..."));
    // ShowValues writes straight into the controls, so they have to exist by then.
    CreateControls();
    ShowValues(m_model.InitialValues(record, fontSize));
}

CSettingsDlg::~CSettingsDlg() = default;

void CSettingsDlg::CreateControls()
{
    m_setName = new SetNameBox(this);
    m_setName->setObjectName(QStringLiteral("setName"));
    m_setName->setEditable(true);
    // Return must not add the typed name as an entry: the list holds the stored sets, and
    // ReadControls passes its entries to the model as such.
    m_setName->setInsertPolicy(QComboBox::NoInsert);
    // No completion: a new name typed as the prefix of a stored one ("Lab" beside "Lab2") must
    // stay as typed, or OK would overwrite the other set.
    m_setName->setCompleter(nullptr);
    m_setName->setMinimumContentsLength(24);
    m_deleteSet = new QPushButton(this);
    m_deleteSet->setObjectName(QStringLiteral("deleteSet"));
    m_deleteSet->setIcon(DeleteSetIcon());
    m_deleteSet->setToolTip(tr("Delete"));
    // A push button in a dialog can otherwise become the one that Return presses, and Return in a
    // field would then delete the set.
    m_deleteSet->setAutoDefault(false);
    m_script = DropList(this, "script",
        { tr("No Script support"), tr("Java script file (connection name.ombs)"),
            tr("VB script file (connection name.ombs)") });

    m_serial = new QRadioButton(tr("Serial"), this);
    m_serial->setObjectName(QStringLiteral("serial"));
    m_network = new QRadioButton(tr("Network"), this);
    m_network->setObjectName(QStringLiteral("network"));
    m_usb = new QRadioButton(tr("USB"), this);
    m_usb->setObjectName(QStringLiteral("usb"));
    m_remoteSerial = new QRadioButton(tr("Remote serial (RFC 2217)"), this);
    m_remoteSerial->setObjectName(QStringLiteral("remoteSerial"));
    // The group makes the four kinds exclusive; FillConnectionControls relies on this when it
    // switches between them.
    m_kind = new QButtonGroup(this);
    m_kind->addButton(m_serial);
    m_kind->addButton(m_network);
    m_kind->addButton(m_usb);
    m_kind->addButton(m_remoteSerial);

    // The three connection groups share one place; only the chosen kind's group shows.
    m_serialGroup = new QWidget(this);
    m_serialGroup->setObjectName(QStringLiteral("serialGroup"));
    m_comPort = new QComboBox(m_serialGroup);
    m_comPort->setObjectName(QStringLiteral("comPort"));
    m_comPort->setEditable(true);
    m_comPort->setInsertPolicy(QComboBox::NoInsert);
    m_comPort->setCompleter(nullptr); // a typed device path is stored as typed
    m_comPort->setMinimumContentsLength(20);
    m_portNote = new QLabel(m_serialGroup);
    m_portNote->setObjectName(QStringLiteral("portNote"));
    m_portNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_baud = new QComboBox(m_serialGroup);
    m_baud->setObjectName(QStringLiteral("baud"));
    // Editable, so that a rate missing from the standard list can be typed. The list itself is
    // filled once here and is not part of the values exchanged with the model.
    m_baud->setEditable(true);
    m_baud->setInsertPolicy(QComboBox::NoInsert);
    m_baud->setCompleter(nullptr);
    SetItems(m_baud, SettingsDialogModel::StandardBaudRates());
    m_dataBits = NumberEdit(m_serialGroup, "dataBits");
    m_stopBits = NumberEdit(m_serialGroup, "stopBits");
    m_parity = DropList(m_serialGroup, "parity", { tr("N (none)"), tr("E (even)"), tr("O (odd)") });
    m_protocol = DropList(m_serialGroup, "protocol",
        { tr("None"), tr("XOn/XOff"), tr("Hardware (RTS/CTS/DTR/DSR)"), tr("Hardware (RTS/CTS)"),
            tr("Hardware (DTR/DSR)") });
    m_dtrOnOpen = new QCheckBox(tr("DTR on after open"), m_serialGroup);
    m_dtrOnOpen->setObjectName(QStringLiteral("dtrOnOpen"));
    m_rtsOnOpen = new QCheckBox(tr("RTS on after open"), m_serialGroup);
    m_rtsOnOpen->setObjectName(QStringLiteral("rtsOnOpen"));
    m_dtrOnOpen->setToolTip(tr("Off keeps boards that reset on DTR from resetting when the port "
                               "opens. A line the protocol uses is always on."));
    m_rtsOnOpen->setToolTip(m_dtrOnOpen->toolTip());
    auto* serialForm = new QGridLayout(m_serialGroup);
    serialForm->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Adds one label and field pair and moves the row counter on. The label gets the field's
    // parent, so it disappears together with the group. It is returned for the rows that are also
    // hidden singly, where the caller must hide label and field together.
    auto addRow = [](QGridLayout* grid, int& r, const QString& label, QWidget* field) {
        auto* l = new QLabel(label, field->parentWidget());
        l->setBuddy(field);
        grid->addWidget(l, r, 0);
        grid->addWidget(field, r, 1);
        ++r;
        return l;
    };
    // Kept because the port row can be hidden while the rest of the serial group stays, as for a
    // remote serial port.
    m_comPortLabel = addRow(serialForm, row, tr("Com port:"), m_comPort);
    serialForm->addWidget(m_portNote, row++, 1);
    addRow(serialForm, row, tr("Baud rate:"), m_baud);
    addRow(serialForm, row, tr("Data bits:"), m_dataBits);
    addRow(serialForm, row, tr("Stop bits:"), m_stopBits);
    addRow(serialForm, row, tr("Parity:"), m_parity);
    addRow(serialForm, row, tr("Protocol:"), m_protocol);
    auto* lines = new QHBoxLayout;
    lines->addWidget(m_dtrOnOpen);
    lines->addWidget(m_rtsOnOpen);
    lines->addStretch(1);
    serialForm->addLayout(lines, row++, 1);

    m_networkGroup = new QWidget(this);
    m_networkGroup->setObjectName(QStringLiteral("networkGroup"));
    m_ipAddress = NumberEdit(m_networkGroup, "ipAddress");
    m_portNum = NumberEdit(m_networkGroup, "portNum");
    m_udp = new QCheckBox(tr("UDP connection"), m_networkGroup);
    m_udp->setObjectName(QStringLiteral("udp"));
    m_multicast = new QCheckBox(tr("Multicast Support"), m_networkGroup);
    m_multicast->setObjectName(QStringLiteral("multicast"));
    m_ownAddress = NumberEdit(m_networkGroup, "ownAddress");
    m_mcAddress = NumberEdit(m_networkGroup, "mcAddress");
    auto* netForm = new QGridLayout(m_networkGroup);
    netForm->setContentsMargins(0, 0, 0, 0);
    // Each grid counts its rows from 0; the counter is shared by all of them.
    row = 0;
    addRow(netForm, row, tr("IP address:"), m_ipAddress);
    m_serverHint = new QLabel(tr("(empty=server)"), m_networkGroup);
    netForm->addWidget(m_serverHint, row++, 1);
    addRow(netForm, row, tr("Port number:"), m_portNum);
    netForm->addWidget(m_udp, row++, 1);
    netForm->addWidget(m_multicast, row++, 1);
    // These two labels are kept since the multicast addresses come and go within the visible
    // network group.
    m_ownAddressLabel = addRow(netForm, row, tr("Own PC IP addr.:"), m_ownAddress);
    m_mcAddressLabel = addRow(netForm, row, tr("MC-Address:"), m_mcAddress);

    m_usbGroup = new QWidget(this);
    m_usbGroup->setObjectName(QStringLiteral("usbGroup"));
    // Starts empty; FillConnectionControls fills in the devices found by the model.
    m_usbDevice = DropList(m_usbGroup, "usbDevice", {});
    m_usbDevice->setMinimumContentsLength(24);
    auto* usbForm = new QGridLayout(m_usbGroup);
    usbForm->setContentsMargins(0, 0, 0, 0);
    row = 0;
    addRow(usbForm, row, tr("Device:"), m_usbDevice);
    m_usbHint = new QLabel(tr("No USB printer device (/dev/usb/lp*) is present. Check that the "
                              "device is plugged in, that the usblp driver is loaded "
                              "(modprobe usblp) and that your user is in the group lp."),
        m_usbGroup);
    m_usbHint->setObjectName(QStringLiteral("usbHint"));
    m_usbHint->setWordWrap(true);
    // Spans both columns, so the wrapped text has the full width of the group.
    usbForm->addWidget(m_usbHint, row++, 0, 1, 2);

    // How received bytes are shown; part of the set, like the connection itself.
    m_charset = DropList(this, "charset", { tr("UTF-8"), tr("Windows-1252") });
    m_ansi = new QCheckBox(tr("ANSI colours (escape sequences hidden)"), this);
    m_ansi->setObjectName(QStringLiteral("ansi"));

    m_useLimit = new QCheckBox(tr("Limit display buffer to:"), this);
    m_useLimit->setObjectName(QStringLiteral("useLimit"));
    m_limit = NumberEdit(this, "limit");
    m_useLogging = new QCheckBox(tr("Display logfile:"), this);
    m_useLogging->setObjectName(QStringLiteral("useLogging"));
    m_logfile = NumberEdit(this, "logfile");
    m_lineBreakCnt = NumberEdit(this, "lineBreakCnt");
    m_fontSizeEdit = NumberEdit(this, "fontSize");
    m_crlfMode = DropList(this, "crlfMode", { tr("CRLF"), tr("CR"), tr("LF") });

    auto* top = new QGridLayout;
    row = 0;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_setName, 1);
    nameRow->addWidget(m_deleteSet);
    top->addWidget(new QLabel(tr("Connection name:"), this), row, 0);
    top->addLayout(nameRow, row++, 1);
    addRow(top, row, tr("Script support:"), m_script);
    auto* decoding = new QHBoxLayout;
    decoding->addWidget(m_charset);
    decoding->addWidget(m_ansi);
    decoding->addStretch(1);
    auto* charsetLabel = new QLabel(tr("Character set:"), this);
    charsetLabel->setBuddy(m_charset);
    top->addWidget(charsetLabel, row, 0);
    top->addLayout(decoding, row++, 1);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_serial);
    kinds->addWidget(m_network);
    kinds->addWidget(m_usb);
    kinds->addWidget(m_remoteSerial);
    kinds->addStretch(1);
    top->addWidget(new QLabel(tr("Connection:"), this), row, 0);
    top->addLayout(kinds, row++, 1);
    // A remote serial port shows the server's address above the line settings.
    auto* groups = new QVBoxLayout;
    groups->addWidget(m_networkGroup);
    groups->addWidget(m_serialGroup);
    groups->addWidget(m_usbGroup);
    top->addLayout(groups, row++, 0, 1, 2);
    m_reconnect = new QCheckBox(tr("Reconnect when the connection returns"), this);
    m_reconnect->setObjectName(QStringLiteral("reconnect"));
    top->addWidget(m_reconnect, row++, 1);

    auto* general = new QGridLayout;
    row = 0;
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(m_limit);
    limitRow->addWidget(new QLabel(tr("KByte"), this));
    general->addWidget(m_useLimit, row, 0);
    general->addLayout(limitRow, row++, 1);
    general->addWidget(m_useLogging, row, 0);
    general->addWidget(m_logfile, row++, 1);
    addRow(general, row, tr("Hex mode: number of values in row:"), m_lineBreakCnt);
    addRow(general, row, tr("Font size (restart needed):"), m_fontSizeEdit);
    addRow(general, row, tr("Appended linefeed sequence on send:"), m_crlfMode);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    // accept is overridden below and may refuse, so OK does not necessarily close the dialog;
    // Cancel goes to reject and stores nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSettingsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size of what it shows: no empty space where a hidden group was.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addLayout(general);
    layout->addWidget(buttons);

    // `activated` reports actions of the user only, so ShowValues can select an entry without
    // loading a set. Typed names still arrive here, which is why OnSetSelected asks for a pick.
    connect(m_setName, &QComboBox::activated, this, &CSettingsDlg::OnSetSelected);
    connect(m_deleteSet, &QPushButton::clicked, this, &CSettingsDlg::OnDeleteSet);
    // Everything that decides the visibility. `clicked` does not fire on setChecked, so code that
    // sets these buttons has to call UpdateControlVisibility itself.
    const QList<QAbstractButton*> toggles { m_serial, m_network, m_usb, m_remoteSerial, m_udp,
        m_multicast };
    for (QAbstractButton* b : toggles)
        connect(b, &QAbstractButton::clicked, this, &CSettingsDlg::UpdateControlVisibility);
    // Follows typing as well as picking, so the note belongs to the text in the field and not to
    // the selected entry.
    connect(m_comPort, &QComboBox::currentTextChanged, this, &CSettingsDlg::UpdatePortNote);

    // Adapters come and go while the dialog is open: the list follows within a second.
    auto* rescan = new QTimer(this);
    rescan->setObjectName(QStringLiteral("portRescan"));
    connect(rescan, &QTimer::timeout, this, &CSettingsDlg::RescanPorts);
    rescan->start(1000);
}

void CSettingsDlg::SetPortItems(
    const std::vector<std::string>& names, const std::vector<std::string>& notes)
{
    // The edit text is what OK stores: a rescan must not change it.
    const QString text = m_comPort->currentText();
    // Without this, clearing and refilling would run UpdatePortNote for passing texts, while
    // m_ports still holds the old list. The note is brought up to date once, at the end.
    const QSignalBlocker block(m_comPort);
    SetSystemItems(m_comPort, names);
    m_ports.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // `notes` may be shorter than `names`: with two names and one note the second port gets an
        // empty note and no tooltip.
        const std::string note = i < notes.size() ? notes[i] : std::string();
        // m_ports mirrors the list with its notes. RescanPorts compares against it and
        // ReadControls returns it, so the two must be filled together.
        m_ports.push_back({ names[i], note });
        if (!note.empty())
            m_comPort->setItemData(static_cast<int>(i), SystemText(note), Qt::ToolTipRole);
    }
    // The match ignores case, and selecting an entry replaces the text with the entry's spelling;
    // no match gives -1, which empties the field. Setting the text again afterwards undoes both.
    // If the adapter "/dev/ttyUSB0" is unplugged, the index becomes -1 and the field still reads
    // "/dev/ttyUSB0".
    m_comPort->setCurrentIndex(m_comPort->findText(text, Qt::MatchFixedString));
    m_comPort->setEditText(text);
    UpdatePortNote();
}

void CSettingsDlg::RescanPorts()
{
    std::vector<SerialPortEntry> ports = m_model.SerialPorts();
    // Runs every second, mostly with nothing new. Refilling only on a change, be it in names,
    // notes or order, keeps an open popup from being rebuilt under the user.
    if (ports == m_ports)
        return;
    std::vector<std::string> names, notes;
    for (SerialPortEntry& e : ports) {
        names.push_back(std::move(e.name));
        notes.push_back(std::move(e.note));
    }
    SetPortItems(names, notes);
}

void CSettingsDlg::UpdatePortNote()
{
    // Trimmed and compared without case, so " /DEV/ttyusb0" still finds the note of
    // "/dev/ttyUSB0". This is for the lookup only: ReadControls passes the text on untrimmed.
    const std::string name = SystemBytes(m_comPort->currentText().trimmed());
    QString note;
    for (const SerialPortEntry& e : m_ports) {
        if (QString::compare(SystemText(e.name), SystemText(name), Qt::CaseInsensitive) == 0)
            note = SystemText(e.note);
    }
    m_portNote->setText(note);
    // isVisibleTo asks whether the port field would show once the dialog does. Plain isVisible is
    // false for every child until then, and the note would be missing when the dialog opens.
    m_portNote->setVisible(!note.isEmpty() && m_comPort->isVisibleTo(this));
}

void CSettingsDlg::ShowValues(const SettingsDialogValues& v)
{
    // No control shows this; it is kept here so that ReadControls can hand it back to the model.
    m_loaded = v.loaded;
    {
        const QSignalBlocker block(m_setName);
        SetItems(m_setName, v.setNames);
        // A name that is not stored gives -1, which empties the field, so the text is set after
        // the index. With sets "Lab" and "Lab2" and the name "Test", the box has no selection but
        // reads "Test".
        const int index = m_setName->findText(FromBytes(v.setName), Qt::MatchExactly);
        m_setName->setCurrentIndex(index);
        m_setName->setEditText(FromBytes(v.setName));
    }
    FillConnectionControls(v.connection);
    m_fontSizeEdit->setText(FromBytes(v.fontSize));
    m_lineBreakCnt->setText(FromBytes(v.lineBreakCnt));
    m_useLimit->setChecked(v.useLimit);
    m_limit->setText(FromBytes(v.limitKB));
    m_useLogging->setChecked(v.useLogging);
    // A path, hence SystemText and not FromBytes; ReadControls uses SystemBytes to match.
    m_logfile->setText(SystemText(v.logfile));
    m_crlfMode->setCurrentIndex(v.crlfMode);
}

void CSettingsDlg::FillConnectionControls(const ConnectionControls& c)
{
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so the one call
    // with true does the switch. Going from Serial to USB, the first call changes nothing and the
    // third checks USB, which unchecks Serial.
    m_serial->setChecked(c.radio == ConnectionRadio::Serial);
    m_network->setChecked(c.radio == ConnectionRadio::Network);
    m_usb->setChecked(c.radio == ConnectionRadio::Usb);
    m_remoteSerial->setChecked(c.radio == ConnectionRadio::RemoteSerial);

    SetSystemItems(m_usbDevice, c.usbNames);
    m_usbDevice->setCurrentIndex(c.usbIndex);
    // Depends on the device list alone; whether the hint is really seen is up to the USB group
    // around it.
    m_usbHint->setVisible(c.usbNames.empty());
    m_charset->setCurrentIndex(c.charset);
    m_ansi->setChecked(c.ansi);

    m_ipAddress->setText(FromBytes(c.ipAddress));
    m_portNum->setText(FromBytes(c.portNum));
    m_udp->setChecked(c.udp);
    m_multicast->setChecked(c.multicast);
    m_ownAddress->setText(FromBytes(c.ownAddress));
    m_mcAddress->setText(FromBytes(c.mcAddress));

    // Before SetPortItems, which keeps the text it finds and selects the entry that matches it.
    // The other way round, the old text would choose the entry.
    m_comPort->setEditText(SystemText(c.comPort));
    SetPortItems(c.comPorts, c.comPortNotes);
    // Passed through unchanged: no control shows it, and ReadControls returns it.
    m_portNumber = c.portNumber;
    m_parity->setCurrentIndex(c.parity);
    m_protocol->setCurrentIndex(c.protocol);
    // A rate missing from the list gives -1 and an empty field; the next line then puts the text
    // in.
    m_baud->setCurrentIndex(m_baud->findText(FromBytes(c.baud)));
    m_baud->setEditText(FromBytes(c.baud));
    m_dtrOnOpen->setChecked(c.dtrOnOpen);
    m_rtsOnOpen->setChecked(c.rtsOnOpen);
    m_reconnect->setChecked(c.reconnect);
    m_dataBits->setText(FromBytes(c.dataBits));
    m_stopBits->setText(FromBytes(c.stopBits));

    m_script->setCurrentIndex(c.script);
    // Last, because it reads the radio buttons and the UDP and multicast boxes set above.
    UpdateControlVisibility();
}

SettingsDialogValues CSettingsDlg::ReadControls() const
{
    // Takes the controls as they stand, without checks, and includes the hidden groups: values
    // typed for a network connection survive a switch to Serial and back. Every value ShowValues
    // sets must be read here, or a round trip through the model would reset it.
    SettingsDialogValues v;
    for (int i = 0; i < m_setName->count(); ++i)
        v.setNames.push_back(ToBytes(m_setName->itemText(i)));
    v.setName = ToBytes(m_setName->currentText());
    v.loaded = m_loaded;

    ConnectionControls& c = v.connection;
    c.radio = SelectedRadio();
    c.script = m_script->currentIndex();
    // From m_ports and not from the combo box, as names and notes are paired there.
    for (const SerialPortEntry& e : m_ports) {
        c.comPorts.push_back(e.name);
        c.comPortNotes.push_back(e.note);
    }
    // Device names are system text, so SystemBytes; the baud rate and the other line settings are
    // settings text and use ToBytes.
    c.comPort = SystemBytes(m_comPort->currentText());
    c.portNumber = m_portNumber;
    c.baud = ToBytes(m_baud->currentText());
    c.dtrOnOpen = m_dtrOnOpen->isChecked();
    c.rtsOnOpen = m_rtsOnOpen->isChecked();
    c.reconnect = m_reconnect->isChecked();
    c.dataBits = ToBytes(m_dataBits->text());
    c.stopBits = ToBytes(m_stopBits->text());
    c.parity = m_parity->currentIndex();
    c.protocol = m_protocol->currentIndex();
    c.ipAddress = ToBytes(m_ipAddress->text());
    c.portNum = ToBytes(m_portNum->text());
    c.udp = m_udp->isChecked();
    c.multicast = m_multicast->isChecked();
    c.ownAddress = ToBytes(m_ownAddress->text());
    c.mcAddress = ToBytes(m_mcAddress->text());
    for (int i = 0; i < m_usbDevice->count(); ++i)
        c.usbNames.push_back(SystemBytes(m_usbDevice->itemText(i)));
    c.usbIndex = m_usbDevice->currentIndex();
    c.charset = m_charset->currentIndex();
    c.ansi = m_ansi->isChecked();

    v.fontSize = ToBytes(m_fontSizeEdit->text());
    v.lineBreakCnt = ToBytes(m_lineBreakCnt->text());
    v.crlfMode = m_crlfMode->currentIndex();
    v.useLimit = m_useLimit->isChecked();
    v.limitKB = ToBytes(m_limit->text());
    v.useLogging = m_useLogging->isChecked();
    v.logfile = SystemBytes(m_logfile->text());
    return v;
}

ConnectionRadio CSettingsDlg::SelectedRadio() const
{
    // Network is what remains, so it is also the answer when no button is checked.
    return m_serial->isChecked()      ? ConnectionRadio::Serial
        : m_usb->isChecked()          ? ConnectionRadio::Usb
        : m_remoteSerial->isChecked() ? ConnectionRadio::RemoteSerial
                                      : ConnectionRadio::Network;
}

void CSettingsDlg::UpdateControlVisibility()
{
    // The rules are in the model and depend on these three inputs only; this method just applies
    // the answer.
    const ControlVisibility vis = SettingsDialogModel::Visibility(
        SelectedRadio(), m_udp->isChecked(), m_multicast->isChecked());
    // A hidden group hides its contents whatever their own flags say. The single flags matter
    // inside a visible group, for example to drop the port row for a remote serial port.
    m_serialGroup->setVisible(vis.serial);
    m_comPort->setVisible(vis.serialPort);
    m_comPortLabel->setVisible(vis.serialPort);
    // The same two conditions as in UpdatePortNote; a change to one belongs in the other.
    m_portNote->setVisible(vis.serialPort && !m_portNote->text().isEmpty());
    m_networkGroup->setVisible(vis.network);
    m_serverHint->setVisible(vis.socketType);
    m_udp->setVisible(vis.socketType);
    m_multicast->setVisible(vis.multicastOption);
    m_ownAddress->setVisible(vis.multicastAddresses);
    m_ownAddressLabel->setVisible(vis.multicastAddresses);
    m_mcAddress->setVisible(vis.multicastAddresses);
    m_mcAddressLabel->setVisible(vis.multicastAddresses);
    m_usbGroup->setVisible(vis.usb);
}

void CSettingsDlg::OnSetSelected(int index)
{
    // TakePick stands first so that it runs, and forgets the pick, even for a negative index;
    // behind the index test it could be skipped and the next typed name would count as picked. The
    // cast relies on CreateControls having made this box a SetNameBox.
    if (!static_cast<SetNameBox*>(m_setName)->TakePick() || index < 0)
        return;
    // The model starts from what is on screen. Only m_loaded and the connection part are taken
    // back, so unsaved edits to font size, buffer limit and log file stay as typed.
    SettingsDialogValues v = ReadControls();
    m_model.OnSetSelected(ToBytes(m_setName->itemText(index)), v);
    m_loaded = v.loaded;
    FillConnectionControls(v.connection);
}

void CSettingsDlg::OnDeleteSet()
{
    SettingsDialogValues v = ReadControls();
    // `v` is a working copy: unless the set was deleted it is thrown away and the screen stays as
    // it is. The prompt goes along so that the model can talk to the user.
    if (m_model.OnDeleteSet(v, m_prompt) == DeleteSetResult::Deleted)
        ShowValues(v);
}

void CSettingsDlg::accept()
{
    // An empty refusal means the values can be stored. Otherwise the dialog stays open with
    // everything as typed, and neither the record nor m_fontSize changes.
    if (const QString refusal = m_model.Refusal(ReadControls()); !refusal.isEmpty()) {
        m_prompt.MessageBox(refusal, {}, MsgButtons::Ok, MsgIcon::Information);
        m_baud->setFocus();
        return;
    }
    // Before QDialog::accept, which ends exec(): the caller must find the record already updated.
    // The font size comes back as the return value and is kept in the dialog.
    m_fontSize = m_model.Apply(ReadControls(), m_record);
    QDialog::accept();
}

} // namespace ombrel
