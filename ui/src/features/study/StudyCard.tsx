import type { MouseEvent, RefObject } from "react";
import { useRef } from "react";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardFooter, CardHeader, CardTitle } from "@/components/ui/card";
import type { Card as StudyCardRecord } from "@/lib/records";
import { cn } from "@/lib/utils";
import { useFocusAfterDrawing } from "./focus-after-drawing";
import "./study-card.css";

export interface StudyCardProps {
  card: StudyCardRecord;
  /** Position of the card in the run's bag, from 0. */
  index: number;
  /** Number of cards in the run's bag. */
  count: number;
  sessionTitle: string;
  flipped: boolean;
  hintRevealed: boolean;
  onRevealHint: () => void;
  onFlip: () => void;
}

function CardHead({ index, count, sessionTitle }: Pick<StudyCardProps, "index" | "count" | "sessionTitle">) {
  return (
    <CardHeader>
      <CardTitle className="text-4xl">
        Card {index + 1} of {count}
      </CardTitle>
      <CardDescription className="text-xs">{sessionTitle}</CardDescription>
    </CardHeader>
  );
}

/** One card of the run with its two faces; the flip is drawn by the style rules. */
export function StudyCard(props: StudyCardProps) {
  const { card, flipped, hintRevealed } = props;
  // The hint button turns disabled once used, and a flip hides the face under the focus: the
  // focus moves on to the card's next control that still works, the FLIP of the face shown.
  const frontFlip = useRef<HTMLButtonElement | null>(null);
  const backFlip = useRef<HTMLButtonElement | null>(null);
  const focusNext = useFocusAfterDrawing();
  const handOn = (event: MouseEvent<HTMLElement>, to: RefObject<HTMLButtonElement | null>) => {
    if (document.activeElement === event.currentTarget) focusNext.current = to;
  };
  return (
    <Card className={cn("card-content w-[450px] max-w-full", flipped ? "flipped" : "not-flipped")} data-testid="study-card">
      <div className="front">
        <CardHead {...props} />
        <CardContent className="flex flex-col gap-2">
          <div className="font-bold">Title</div>
          <h4 className="text-sm font-semibold">{card.title}</h4>
          {hintRevealed && (
            <>
              <div className="font-bold">Hint</div>
              <div>{card.hint}</div>
            </>
          )}
          {!flipped && (
            <Button
              size="sm"
              variant="secondary"
              disabled={hintRevealed}
              onClick={(event) => {
                handOn(event, frontFlip);
                props.onRevealHint();
              }}
            >
              Hint - click to reveal
            </Button>
          )}
        </CardContent>
        <CardFooter className="border-t pt-6">
          <Button
            ref={frontFlip}
            onClick={(event) => {
              handOn(event, backFlip);
              props.onFlip();
            }}
          >
            FLIP
          </Button>
        </CardFooter>
      </div>
      <div className="back">
        <CardHead {...props} />
        <CardContent className="flex flex-col gap-2">
          <div className="font-bold">Description</div>
          <div>{card.description}</div>
          <div className="font-bold">Example</div>
          <pre id="gfg" className="rounded-md bg-[rgb(241,245,249)] p-2">
            {card.example}
          </pre>
        </CardContent>
        <CardFooter className="border-t pt-6">
          <Button
            ref={backFlip}
            variant="secondary"
            onClick={(event) => {
              handOn(event, frontFlip);
              props.onFlip();
            }}
          >
            FLIP
          </Button>
        </CardFooter>
      </div>
    </Card>
  );
}
