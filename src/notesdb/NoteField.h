#pragma once

// The 30 fields of a note record by their numbers; the host gives each its name.
enum class NoteField : int {
    Number = 1,
    ID,
    RefID,
    Title,
    Signature,
    Type,
    Note,
    Memo,
    Order,
    Tooltip,
    BackColor,
    ForeColor,
    Fontname,
    Fontsize,
    Fontattribute,
    FontBackColor,
    FontForeColor,
    Icon,
    Coordinates,
    Options,
    SaveSettings,
    Locked,
    LockedBy,
    LockedSince,
    Status,
    Created,
    LastModified,
    LastModifiedBy,
    RenewedSubmission,
    Appointment,
};

inline constexpr int kNoteFieldCount = 30;
