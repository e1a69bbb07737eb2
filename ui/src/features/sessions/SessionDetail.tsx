import { useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { StudyView } from "@/features/study/StudyView";
import { useDeleteSession } from "@/lib/queries";
import type { StudySession } from "@/lib/records";
import { useUiStore } from "@/lib/ui-store";

/** The selected session's actions, or its review once started. */
export function SessionDetail({ editingSession }: { editingSession: StudySession | null }) {
  const setEditingSession = useUiStore((state) => state.setEditingSession);
  const { remove } = useDeleteSession();
  const [start, setStart] = useState(false);

  // Leaving the review puts the focus back on the button that started it.
  const startButton = useRef<HTMLButtonElement | null>(null);
  const leftReview = useRef(false);
  const setReview = (review: boolean) => {
    if (!review) leftReview.current = true;
    setStart(review);
  };
  useEffect(() => {
    if (start || !leftReview.current) return;
    leftReview.current = false;
    startButton.current?.focus();
  }, [start]);

  // Another selection (or none) leaves an open review without storing anything; the same
  // session chosen again, perhaps as a fresher copy from the list, keeps it open.
  const selectedId = editingSession?.id ?? null;
  const [shownId, setShownId] = useState(selectedId);
  if (shownId !== selectedId) {
    setShownId(selectedId);
    setStart(false);
  }

  if (!editingSession) {
    return <div className="flex h-full items-center justify-center text-lg">No session selected</div>;
  }

  const id = editingSession.id ?? 0;
  if (start) return <StudyView key={id} sessionId={id} setStart={setReview} />;

  const deleteThisSession = () => {
    remove(id);
    setEditingSession(null);
  };

  return (
    <div className="flex h-full items-center justify-center">
      <div className="flex w-[550px] max-w-full flex-col items-center p-4">
        <div className="flex flex-wrap justify-center gap-4">
          <Button ref={startButton} size="lg" onClick={() => setStart(true)}>
            Start Session - {editingSession.id}
          </Button>
          <Button size="lg" onClick={deleteThisSession}>
            Delete Study Session
          </Button>
        </div>
      </div>
    </div>
  );
}
