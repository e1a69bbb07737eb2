import { useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Separator } from "@/components/ui/separator";
import { finishStudySession } from "@/lib/api";
import { useStudySession } from "@/lib/queries";
import type { Card } from "@/lib/records";
import { EndSessionDialog } from "./EndSessionDialog";
import { useFocusAfterDrawing } from "./focus-after-drawing";
import { StudyCard } from "./StudyCard";
import { canGoBack, canGoOn, rateCard, type Rating, ratings } from "./rating";

export interface StudyViewProps {
  sessionId: number;
  /** Leaves the review when called with false. */
  setStart: (start: boolean) => void;
}

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/** The review of one run: its bag card by card, the ratings, and storing them at the end. */
export function StudyView({ sessionId, setStart }: StudyViewProps) {
  const { data: run, isPending, isError, error } = useStudySession(sessionId);

  const [index, setIndex] = useState(0);
  const [flipped, setFlipped] = useState(false);
  const [hintRevealed, setHintRevealed] = useState(false);
  const [bag, setBag] = useState<Card[]>([]);
  const [endOpen, setEndOpen] = useState(false);
  const [rated, setRated] = useState(false);

  // The dialog opens from a rating or from "End Session"; closing it gives the focus back there.
  const dialogOpener = useRef<Element | null>(null);
  const endSessionButton = useRef<HTMLButtonElement | null>(null);
  const prevButton = useRef<HTMLButtonElement | null>(null);
  const nextButton = useRef<HTMLButtonElement | null>(null);
  const focusNext = useFocusAfterDrawing();
  const openEndDialog = () => {
    dialogOpener.current = document.activeElement;
    setEndOpen(true);
  };
  const focusDialogOpener = () => {
    const opener = dialogOpener.current;
    if (opener instanceof HTMLElement && opener.isConnected && !opener.matches(":disabled")) opener.focus();
    else endSessionButton.current?.focus();
  };

  // Every run object that arrives (the cached one, then each reply that differs from it)
  // starts the local bag again from its own bag.
  useEffect(() => {
    if (run) setBag(run.cards_bag);
  }, [run]);

  useEffect(() => {
    console.log("cards bag", bag);
  }, [bag]);

  if (isError) return <div className="p-4">Error fetching session: {errorText(error)}</div>;
  if (isPending) return <div className="p-4">Loading session details...</div>;

  const card = run.cards_bag[index];

  const moveTo = (position: number) => {
    setIndex(position);
    setFlipped(false);
    setHintRevealed(false);
  };
  // A button that turns disabled under the focus would drop it to the page: the other one
  // takes it over once drawn.
  const prev = () => {
    if (!canGoBack(index)) return;
    if (document.activeElement === prevButton.current && !canGoBack(index - 1)) focusNext.current = nextButton;
    moveTo(index - 1);
  };
  const next = () => {
    if (!canGoOn(run, index)) return;
    if (document.activeElement === nextButton.current && !canGoOn(run, index + 1)) focusNext.current = prevButton;
    moveTo(index + 1);
  };

  const rate = ({ status }: Rating) => {
    if (!card) return;
    setRated(true);
    console.log(status);
    const result = rateCard(run, bag, index, status);
    console.log("updated card", result.card);
    console.log("card index", result.position);
    if (result.position !== -1) console.log("up card bag", result.bag);
    setBag(result.bag);
    if (result.advance) next();
    else openEndDialog();
  };

  const end = async () => {
    console.log("Ending session");
    setEndOpen(false);
    console.log(bag, rated);
    setStart(false);
    if (!rated) return;
    const res = await finishStudySession({ ...run, cards_bag: bag });
    console.log("finish session res", res);
  };

  return (
    <div className="flex h-full flex-col">
      <div className="card flex flex-1 items-center justify-center overflow-auto whitespace-pre-wrap p-4 text-sm">
        {card ? (
          <StudyCard
            card={card}
            index={index}
            count={run.cards_bag.length}
            sessionTitle={run.title}
            flipped={flipped}
            hintRevealed={hintRevealed}
            onRevealHint={() => setHintRevealed(true)}
            onFlip={() => setFlipped((current) => !current)}
          />
        ) : (
          <div className="text-muted-foreground">This run has no cards to study.</div>
        )}
      </div>
      <Separator className="mt-auto" />
      {/* The ratings take the room between the two ends and wrap inside it; only when not even
          one rating fits beside them does the row wrap, and "End Session" keeps to the right. */}
      <div className="flex flex-wrap items-center gap-2 p-4" data-testid="study-controls">
        <div className="flex gap-2">
          <Button ref={prevButton} size="sm" disabled={!canGoBack(index)} onClick={prev}>
            Prev
          </Button>
          <Button ref={nextButton} size="sm" disabled={!canGoOn(run, index)} onClick={next}>
            Next
          </Button>
        </div>
        <div className="flex flex-1 basis-0 flex-wrap justify-center gap-2">
          {ratings.map((rating) => (
            <Button key={rating.action} size="sm" disabled={!card} onClick={() => rate(rating)}>
              {rating.label}
            </Button>
          ))}
        </div>
        <Button ref={endSessionButton} size="sm" variant="outline" className="ml-auto" onClick={openEndDialog}>
          End Session
        </Button>
      </div>
      <EndSessionDialog open={endOpen} setOpen={setEndOpen} onEnd={() => void end()} onClosed={focusDialogOpener} />
    </div>
  );
}
