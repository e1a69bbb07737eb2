import { FilePlus, Search } from "lucide-react";
import { useMemo } from "react";
import { AppMenubar } from "@/app/AppMenubar";
import { NavTabs } from "@/app/NavTabs";
import { PageSplit } from "@/app/PageSplit";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Separator } from "@/components/ui/separator";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { useInsertNote, useNotes } from "@/lib/queries";
import type { Note } from "@/lib/records";
import { useUiStore } from "@/lib/ui-store";
import { NoteEditor } from "./NoteEditor";
import { NoteList } from "./NoteList";
import { makeNewNote } from "./new-note";

// Both labels keep the same fixed grey, chosen or not.
const tabLabel = "text-[rgb(82,82,91)] data-[state=active]:text-[rgb(82,82,91)]";

// Written only while its tab is shown: the text of a long list is large.
function NotesAsJson({ notes }: { notes: Note[] }) {
  return JSON.stringify(notes);
}

function PanelText({ children }: { children: string }) {
  return <div className="p-4">{children}</div>;
}

export function NotesPage() {
  const { data: notes, isPending, isError } = useNotes();
  const editingNote = useUiStore((state) => state.editingNote);
  const setEditingNote = useUiStore((state) => state.setEditingNote);
  const { insert } = useInsertNote({
    onSuccess: (note) => {
      console.log("New note from backend", note);
      setEditingNote(note);
    },
  });

  // A fetched list draws the list again, nothing else: the parts that do not show the list
  // are made once (the editor whenever another note is chosen).
  const menubar = useMemo(() => <AppMenubar />, []);
  const navTabs = useMemo(() => <NavTabs />, []);
  const newNoteButton = useMemo(
    () => (
      <Tooltip>
        <TooltipTrigger asChild>
          <Button variant="ghost" size="icon" onClick={() => insert(makeNewNote())}>
            <FilePlus className="h-4 w-4" />
            <span className="sr-only">New</span>
          </Button>
        </TooltipTrigger>
        <TooltipContent side="right">New Note</TooltipContent>
      </Tooltip>
    ),
    [insert],
  );
  const right = useMemo(
    () =>
      editingNote ? (
        <NoteEditor editingNote={editingNote} />
      ) : (
        <div className="flex h-full items-center justify-center text-lg">No note selected</div>
      ),
    [editingNote],
  );

  if (isError) {
    return <PageSplit left={<PanelText>Error loading note.</PanelText>} right={<PanelText>Error loading note.</PanelText>} />;
  }
  if (isPending) {
    return <PageSplit left={<PanelText>Loading...</PanelText>} right={<PanelText>Loading...</PanelText>} />;
  }

  const left = (
    <div className="flex h-full flex-col">
      {menubar}
      <Tabs defaultValue="all" className="flex min-h-0 flex-1 flex-col">
        <div className="flex items-center gap-2 bg-background/95 px-4 py-2 backdrop-blur supports-[backdrop-filter]:bg-background/60">
          {newNoteButton}
          <div className="relative flex-1">
            <Search className="absolute left-2 top-2.5 h-4 w-4 text-muted-foreground" />
            <Input placeholder="Search" className="pl-8" />
          </div>
          <TabsList>
            <TabsTrigger value="all" className={tabLabel}>
              All
            </TabsTrigger>
            <TabsTrigger value="favorite" className={tabLabel}>
              Favorite
            </TabsTrigger>
          </TabsList>
        </div>
        <Separator />
        <div className="min-h-0 flex-1">
          <TabsContent value="all" className="m-0 h-full pt-2">
            <NoteList items={notes} className="h-[40%]" />
          </TabsContent>
          <TabsContent value="favorite" className="m-0 h-full overflow-auto break-all p-4 text-xs">
            <NotesAsJson notes={notes} />
          </TabsContent>
        </div>
      </Tabs>
      {navTabs}
    </div>
  );

  return <PageSplit left={left} right={right} />;
}
