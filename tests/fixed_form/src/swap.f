*     SWAP: exchanges A(I) and A(J); written in tab format.
	SUBROUTINE SWAP( A, I, J )
	INTEGER I, J
	REAL A( * ), T
	T = A( I )
	A( I ) = A( J )
	A( J ) = T
	END
*     PRINTA: prints A(1:N), one element per line.
	SUBROUTINE PRINTA( A, N )
	INTEGER N, I
	REAL A( N )
	DO 10 I = 1, N
10	CALL SHOW( A( I ),
	1 I )
	END
