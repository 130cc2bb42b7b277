// The printer's control codes, named once for the programs that send them
// (airbook's printout, airtitle's totals page) and for airledger, which
// reads a printer stream back to lay out its pages. The printer takes every
// code in two forms, plain (0x00-0x1F) and with bit 7 set (0x80-0x9F); the
// log-book sends the bit-7 forms, so a byte-exact printout needs both names.
#pragma once

namespace air::lpt {

// The plain codes.
inline constexpr char Esc = 0x1B;
inline constexpr char Cr = 0x0D;
inline constexpr char Lf = 0x0A;
inline constexpr char Ff = 0x0C;   // eject the sheet
inline constexpr char So = 0x0E;   // double width to the end of the line
inline constexpr char Si = 0x0F;   // condensed on
inline constexpr char Dc2 = 0x12;  // condensed off
inline constexpr char Dc4 = 0x14;  // double width off
inline constexpr char Del = 0x7F;  // not printed
inline constexpr char Bs = 0x08;   // one character back
inline constexpr char Ht = 0x09;   // to the next tab stop
inline constexpr char Vt = 0x0B;   // to the next vertical tab stop (a line feed when none is set)

// What follows Esc.
inline constexpr char ResetCommand = '@';  // every print mode back to normal
inline constexpr char ItalicOnCommand = '4';
inline constexpr char ItalicOffCommand = '5';

// A code with bit 7 set, as the log-book sends it.
constexpr char High(char code) { return static_cast<char>(static_cast<unsigned char>(code) | 0x80); }

// The codes as the log-book sends them.
inline constexpr char DoubleWidth = High(So);
inline constexpr char CancelDoubleWidth = High(Dc4);
inline constexpr char Condensed = High(Si);
inline constexpr char CondensedOff = High(Dc2);
inline constexpr char FormFeed = High(Ff);
inline constexpr char Reset[] = {High(Esc), ResetCommand, '\0'};
inline constexpr char ItalicOn[] = {High(Esc), ItalicOnCommand, '\0'};
inline constexpr char ItalicOff[] = {High(Esc), ItalicOffCommand, '\0'};

}  // namespace air::lpt
