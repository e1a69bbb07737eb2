import Editor, { type OnMount } from "@monaco-editor/react";
import { Heart, SlidersHorizontal, Trash2 } from "lucide-react";
import { initVimMode } from "monaco-vim";
import { useEffect, useMemo, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Separator } from "@/components/ui/separator";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { createStudySession } from "@/lib/api";
import { useDeleteNote, useUpdateNote } from "@/lib/queries";
import type { Note } from "@/lib/records";
import { isoNow, longDateTime } from "@/lib/time";
import { useUiStore } from "@/lib/ui-store";
import { cn } from "@/lib/utils";
import { EditorSettings } from "./EditorSettings";
import { editorLanguages, editorThemes, fontSizeFromField, themeUrl } from "./editor-choices";
import { monaco, type Monaco } from "./monaco";

type CodeEditor = Parameters<OnMount>[0];
type EditableField = "title" | "text" | "language" | "favorite";

export function NoteEditor({ editingNote }: { editingNote: Note }) {
  const setEditingNote = useUiStore((state) => state.setEditingNote);
  const { update } = useUpdateNote();
  const { remove } = useDeleteNote();

  // The edited note follows every saved change at once, and is replaced whenever the page
  // hands over another note object. Handed back its own newest change (its entry chosen while
  // the list is behind), the editor goes on as it was, undo history and all.
  const [given, setGiven] = useState(editingNote);
  const [note, setNote] = useState(editingNote);
  const noteRef = useRef(note);
  const loadedRef = useRef<Note | null>(null);
  if (given !== editingNote) {
    if (editingNote === noteRef.current && loadedRef.current === given) loadedRef.current = editingNote;
    setGiven(editingNote);
    setNote(editingNote);
    noteRef.current = editingNote;
  }

  const [editorFont, setEditorFont] = useState("Fira Code");
  const [editorFontSize, setEditorFontSize] = useState<string | number>(16);
  const [editorTheme, setEditorTheme] = useState("monokai");
  const [vimMode, setVimMode] = useState(false);

  const editorRef = useRef<CodeEditor | null>(null);
  const monacoRef = useRef<Monaco | null>(null);
  const statusRef = useRef<HTMLElement | null>(null);
  const [ready, setReady] = useState(false);
  const detachingVim = useRef(false);

  const save = (field: EditableField, value: string | boolean) => {
    console.log("Updating note:", field, value);
    const next: Note = { ...noteRef.current, [field]: value, date: isoNow() };
    noteRef.current = next;
    setNote(next);
    update(next);
  };
  const saveRef = useRef(save);
  saveRef.current = save;

  const onMount: OnMount = (editor, instance) => {
    editorRef.current = editor;
    monacoRef.current = instance;
    loadedRef.current = given;
    editor.addAction({
      id: "some-unique-id",
      label: "Some label!",
      keybindings: [instance.KeyMod.CtrlCmd | instance.KeyCode.KeyS],
      run: (ed) => {
        alert(`we wanna save something => ${ed.getValue()}`);
      },
    });
    editor.onDidChangeModelContent(() => saveRef.current("text", editor.getValue()));
    setReady(true);
  };

  // Another note: a model of its own, so undo never crosses from one note into another.
  useEffect(() => {
    const editor = editorRef.current;
    if (!ready || !editor || loadedRef.current === given) return;
    loadedRef.current = given;
    const old = editor.getModel();
    editor.setModel(monaco.editor.createModel(given.text, given.language || undefined));
    old?.dispose();
  }, [given, ready]);

  useEffect(() => {
    const model = editorRef.current?.getModel();
    if (ready && model && note.language) monaco.editor.setModelLanguage(model, note.language);
  }, [note.language, ready]);

  useEffect(() => {
    if (!ready) return;
    const theme = editorThemes.find((candidate) => candidate.id === editorTheme);
    if (!theme) return;
    let current = true;
    fetch(themeUrl(theme))
      .then((reply) => reply.json())
      .then((data) => {
        if (!current) return;
        monaco.editor.defineTheme(theme.id, data);
        monaco.editor.setTheme(theme.id);
      })
      .catch(() => {}); // a theme that cannot be read leaves the current one in place
    return () => {
      current = false;
    };
  }, [editorTheme, ready]);

  // A font that was not drawn yet is measured again once it has loaded.
  useEffect(() => {
    if (!ready || !document.fonts) return;
    let current = true;
    document.fonts.load(`16px "${editorFont}"`).then(() => current && monaco.editor.remeasureFonts(), () => {});
    return () => {
      current = false;
    };
  }, [editorFont, ready]);

  useEffect(() => {
    const editor = editorRef.current;
    const status = statusRef.current;
    if (!vimMode || !ready || !editor || !status) return;
    const handle = initVimMode(editor, status);
    console.log("res", handle);
    return () => {
      status.textContent = "";
      // Detaching the key map focuses the editor; keep the settings open and focused.
      const focused = document.activeElement;
      detachingVim.current = true;
      try {
        handle.dispose();
      } finally {
        detachingVim.current = false;
      }
      if (focused instanceof HTMLElement && focused.isConnected && document.activeElement !== focused) focused.focus();
    };
  }, [vimMode, ready]);

  const deleteThisNote = () => {
    remove(noteRef.current.id);
    setEditingNote(null);
  };
  const deleteRef = useRef(deleteThisNote);
  deleteRef.current = deleteThisNote;

  const studyThisNote = () => {
    void createStudySession(note.id).then((res) => console.log("Created study session res:", res));
  };

  // A keystroke in the title draws the title field again, not the controls around it: each
  // of them is made anew only when what it shows changes. Their actions read the newest note.
  const languageField = useMemo(
    () => (
      <Select value={note.language} onValueChange={(language) => saveRef.current("language", language)}>
        <SelectTrigger aria-label="Language">
          <SelectValue placeholder="Select" />
        </SelectTrigger>
        <SelectContent>
          {editorLanguages.map((language) => (
            <SelectItem key={language} value={language}>
              {language}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    ),
    [note.language],
  );
  const noteButtons = useMemo(
    () => (
      <div className="flex flex-1 items-center gap-1">
        <Tooltip>
          <TooltipTrigger asChild>
            <Button variant="ghost" size="icon" onClick={() => saveRef.current("favorite", !noteRef.current.favorite)}>
              <Heart className={cn("h-4 w-4", note.favorite && "fill-[rgb(220,38,38)] text-[rgb(220,38,38)]")} />
              <span className="sr-only">Favorite</span>
            </Button>
          </TooltipTrigger>
          <TooltipContent>Favorite</TooltipContent>
        </Tooltip>
        <Tooltip>
          <TooltipTrigger asChild>
            <Button variant="ghost" size="icon" onClick={() => deleteRef.current()}>
              <Trash2 className="h-4 w-4 text-[rgb(220,38,38)]" />
              <span className="sr-only">Delete Note</span>
            </Button>
          </TooltipTrigger>
          <TooltipContent>Delete Note</TooltipContent>
        </Tooltip>
      </div>
    ),
    [note.favorite],
  );
  const settings = useMemo(
    () => (
      <Popover>
        <PopoverTrigger asChild>
          <Button variant="outline" size="sm" className="hidden lg:inline-flex" aria-label="Editor settings">
            <SlidersHorizontal className="h-4 w-4" />
          </Button>
        </PopoverTrigger>
        <PopoverContent
          className="w-80"
          align="end"
          onFocusOutside={(event) => detachingVim.current && event.preventDefault()}
        >
          <EditorSettings
            editorFont={editorFont}
            setEditorFont={setEditorFont}
            editorFontSize={editorFontSize}
            setEditorFontSize={setEditorFontSize}
            editorTheme={editorTheme}
            setEditorTheme={setEditorTheme}
            vimMode={vimMode}
            setVimMode={setVimMode}
          />
        </PopoverContent>
      </Popover>
    ),
    [editorFont, editorFontSize, editorTheme, vimMode],
  );
  const codeEditor = useMemo(
    () => (
      <Editor
        className="note-editor"
        height="97%"
        theme="vs"
        defaultLanguage={given.language || undefined}
        defaultValue={given.text}
        loading="Loading..."
        onMount={onMount}
        options={{
          cursorBlinking: "blink",
          cursorStyle: "block-outline",
          fontSize: fontSizeFromField(editorFontSize),
          fontFamily: editorFont,
          fontLigatures: true,
          automaticLayout: true,
        }}
      />
    ),
    // The editor reads its text and language when it mounts; another note is loaded by the
    // effect above, so only the font changes it after that.
    [editorFont, editorFontSize],
  );

  return (
    <div className="flex h-full flex-col gap-2 p-4">
      {/* Title over nine twelfths, language over three; the language never narrower than the
          name it shows, so no name is cut. */}
      <div className="grid grid-cols-[minmax(0,9fr)_minmax(max-content,3fr)] gap-2">
        <Input
          className="border font-semibold focus-visible:ring-2 focus-visible:ring-[rgb(59,130,246)]"
          placeholder="Note Title"
          value={note.title}
          onChange={(event) => save("title", event.target.value)}
        />
        <div>
          {languageField}
        </div>
      </div>
      <Separator />
      <div className="flex items-center gap-2">
        {noteButtons}
        {note.date !== "" && (
          <div className="hidden text-xs text-muted-foreground xl:block" data-testid="note-date">
            {longDateTime(note.date)}
          </div>
        )}
        <div className="flex items-center gap-2">
          <Button variant="outline" size="sm" onClick={studyThisNote}>
            Study this note.
          </Button>
          {settings}
        </div>
      </div>
      <Separator />
      <div className="note-editor-wrapper min-h-0 flex-1 overflow-hidden rounded-md">
        {codeEditor}
      </div>
      <code className="status-node" ref={statusRef} />
    </div>
  );
}
