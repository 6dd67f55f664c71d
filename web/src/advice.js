// What each reason and warning means to a musician, and what to do about it.
// The core's and the worker's sentences are exact and technical (a size in
// bytes, a tag, an archive's record), and the page shows them as they are,
// beside the words here. The first entry whose pattern matches a reason
// gives its words; a reason that none matches gets the last, general one.
// README.md's table "What the page says" lists the same entries.

export const kAdvice = [
    // A bank or program file as read
    {
        reason: "bank is too short (N bytes, needs M)",
        pattern: /^bank is too short \(/,
        words: "This bank is cut short.",
        todo: "Download it again, or copy it again from where it came from.",
    },
    {
        reason: "program file is too short (N bytes, needs M)",
        pattern: /^program file is too short \(/,
        words: "This program file is cut short.",
        todo: "Download it again, or copy it again from where it came from.",
    },
    {
        reason: "not a VST bank or program file",
        pattern: /^not a VST bank or program file$/,
        words: "This file is not a bank or a program, whatever its name says.",
        todo: "Check that it is the file you meant; if it was downloaded, download it again.",
    },
    {
        reason: "opaque chunk file: only regular banks and programs can be converted",
        pattern: /^opaque chunk file:/,
        words: "This bank is stored in a form that only the instrument that saved it can read; " +
            "it is most likely a bank of another instrument.",
        todo: "If it is a Quorvex bank, load it in the Quorvex plug-in and save the bank again.",
    },
    {
        reason: "unknown VST file kind",
        pattern: /^unknown VST file kind$/,
        words: "This file is a plug-in file of a kind that holds no sounds to convert.",
        todo: "Choose the bank (.fxb) or program (.fxp) files themselves.",
    },
    {
        reason: "the bank says N programs of M parameters; read as 128 of 800",
        pattern: /^the bank says -?\d+ programs of -?\d+ parameters; read as /,
        words: "This file looks like a bank of another instrument, or a damaged one: its patches may sound wrong.",
        todo: "Listen to its patches before you use them; if they sound wrong, convert the bank as the Quorvex saved it.",
    },
    {
        reason: "the program says N parameters; read as 800",
        pattern: /^the program says -?\d+ parameters; read as /,
        words: "This file looks like a program of another instrument, or a damaged one: its patch may sound wrong.",
        todo: "Listen to the patch before you use it; if it sounds wrong, convert the program as the Quorvex saved it.",
    },
    {
        reason: "cannot read: …",
        pattern: /^cannot read: /,
        words: "The browser could not read this file.",
        todo: "Check that the file is still there and that you may open it, then choose it again.",
    },
    // Files that are not converted, and say why
    {
        reason: "not a .fxb or .fxp file",
        pattern: /^not a \.fxb or \.fxp file$/,
        words: "Not a bank or a program: there is nothing in it to convert.",
        todo: "Nothing to do.",
    },
    {
        reason: "not a bank or program file",
        pattern: /^not a bank or program file$/,
        words: "Not a bank or a program: there is nothing in it to convert.",
        todo: "Nothing to do.",
    },
    {
        reason: "an archive inside an archive, which is not opened",
        pattern: /^an archive inside an archive/,
        words: "A zip inside the zip is not opened.",
        todo: "Unpack the outer zip with your computer and choose the inner zip.",
    },
    {
        reason: "a second entry of the same name",
        pattern: /^a second entry of the same name$/,
        words: "The zip holds this name twice; only the first of them is converted.",
        todo: "To convert this one too, unpack the zip with your computer and choose its files.",
    },
    {
        reason: "its name would leave the archive (an absolute path, \"..\", a drive or a backslash)",
        pattern: /^its name would leave the archive/,
        words: "Its name in the zip points outside the zip, so it is left out.",
        todo: "Unpack the zip with your computer and choose the file itself.",
    },
    // Zip archives
    {
        reason: "no banks (.fxb) or programs (.fxp) in this archive",
        pattern: /^no banks \(\.fxb\) or programs \(\.fxp\) in this archive$/,
        words: "This zip holds no banks or programs.",
        todo: "Check that it is the zip you meant; if it holds another zip, unpack it and choose the inner one.",
    },
    {
        reason: "an encrypted entry, which is not read",
        pattern: /^an encrypted entry/,
        words: "This file is locked with a password inside the zip.",
        todo: "Unpack the zip with your computer, giving its password, and choose the files.",
    },
    {
        reason: "compressed with method N, which is not read (only stored and deflated entries are)",
        pattern: /^compressed with method /,
        words: "This file is packed in a way that the page cannot unpack.",
        todo: "Unpack the zip with your computer and choose the files.",
    },
    {
        reason: "not a zip archive, or a damaged one: its directory cannot be found",
        pattern: /^not a zip archive, or a damaged one/,
        words: "This zip is damaged or cut short, or it is no zip.",
        todo: "Download it again.",
    },
    {
        reason: "a damaged archive: …",
        pattern: /^a damaged archive: /,
        words: "This zip is damaged.",
        todo: "Download it again; if that does not help, unpack it with your computer and choose the files.",
    },
    {
        reason: "its checksum does not match its contents; its data is cut short; its data cannot be inflated; " +
            "it holds N bytes but claims M; its local header is damaged; its directory record cannot be read",
        pattern: /^(its checksum does not match|its data is cut short|its data cannot be inflated|it holds \d+ bytes but claims|its local header is damaged|its directory record cannot be read)/,
        words: "This file is damaged inside its zip.",
        todo: "Download the zip again.",
    },
    {
        reason: "the archive changed after it was opened; nothing more of it is converted; " +
            "no bank or program of this name in the archive",
        pattern: /^(the archive changed after it was opened|the archive has changed since|no bank or program of this name in the archive)/,
        words: "The zip was changed on disk after it was chosen.",
        todo: "Clear the list and choose the zip again.",
    },
    {
        reason: "cannot open the archive",
        pattern: /^cannot open the archive$/,
        words: "The zip cannot be opened.",
        todo: "Check that it is still there and that you may open it, then choose it again.",
    },
    // Whatever else: the exact reason says what happened.
    {
        reason: "any other",
        pattern: /^/,
        words: "This file cannot be converted.",
        todo: "The exact reason beside these words says why.",
    },
];

// {words, todo} for a reason or warning.
export function adviceFor(reason) {
    const { words, todo } = kAdvice.find((entry) => entry.pattern.test(reason));
    return { words, todo };
}

export function isGeneralAdvice(reason) {
    return kAdvice.find((entry) => entry.pattern.test(reason)) === kAdvice[kAdvice.length - 1];
}
