function varargout = nufft2_adjoint(varargin)
%NUFFT2_ADJOINT  Adjoint 2-D nonuniform FFT: N2 x N1 spectrum of K samples.
%
%   F = nufft2_adjoint(xi1, xi2, data, N1, N2)
%   F = nufft2_adjoint(xi1, xi2, data, N1, N2, tol)
%   F = nufft2_adjoint(xi1, xi2, D, N1, N2 [, tol])  D K x C: F N2 x N1 x C
%
%   Returns the complex N2 x N1 array
%
%                   1     K-1
%       F(r,c) = ------- * sum data_k * exp(+2*pi*1i*(j*xi2_k/N2 + i*xi1_k/N1))
%                 N1*N2    k=0
%
%   for the rows r = 0..N2-1 and columns c = 0..N1-1 (F(r+1,c+1) in host
%   indexing), with the frequencies j = r - floor(N2/2) along the rows and
%   i = c - floor(N1/2) along the columns: the zero frequency sits at
%   F(floor(N2/2)+1, floor(N1/2)+1).  Any N1, N2 >= 1 work, odd ones too.
%   The samples are spread by Gaussian gridding onto a 2*N2 x 2*N1 grid,
%   which the host's ifft2 transforms.  N1*N2 * F is the adjoint of
%   nufft2_forward: for any f and t,
%       sum(conj(nufft2_forward(xi1, xi2, f)) .* t)
%         = N1*N2 * sum(sum(conj(f) .* nufft2_adjoint(xi1, xi2, t, N1, N2)))
%   up to the accuracy of the two transforms.
%
%   Host calls: a build without threads asks the host for fftshift, ifft2
%   and fftshift; the default (threaded) build, or one made with
%   GAUSSGRID_HOST_ROAD=fft, asks for ifft2 alone (on the same array) and
%   shifts by itself, so that a user function shadowing fftshift is not
%   called there.  Both give the same bits.
%
%   Arguments (more than six are refused)
%     xi1, xi2  the K sample positions: full double or single arrays of
%               any shape with K elements each, taken in storage order
%               (xi1(:), xi2(:)); real and finite.  Complex positions are
%               refused unless their imaginary parts are all zero:
%               positions stored as k = kx + 1i*ky go in as real(k),
%               imag(k).  xi1 goes with the columns and N1, xi2 with the
%               rows and N2.  F is periodic in them: xi1 + N1 gives the
%               same F up to rounding, so any finite position works; one
%               period is [-N1/2, N1/2) (N1/2 is the same point as -N1/2).
%     data      the K sample values data_k: a full double or single array
%               (any shape, any number of dimensions) with K elements;
%               real or complex.  Or a K x C matrix of C sets of values at
%               the same points (coils, say): F is then N2 x N1 x C, and
%               F(:, :, c) has exactly the bits of the call on data(:, c)
%               alone (each column takes the precision its own call would
%               take, and gets its own FFT), while the points' work is done
%               once; for several columns, faster than one call each.
%               Empty batches: K x 0 data gives the empty N2 x N1 x 0
%               array (as nufft2_forward gives K x 0 for N2 x N1 x 0
%               data); with no points, 0 x C data gives C all-zero pages,
%               and data = [] (or any other empty data) one all-zero page.
%     N1, N2    number of columns and rows of F, two separate scalars:
%               one real number each, of any numeric class, truncated
%               toward zero (N1 = 32.7 is read as 32), at least 1.  A
%               value with more than one element, a complex value with a
%               nonzero imaginary part, a logical or a sparse value is
%               refused.
%     tol       optional accuracy, 1e-20 <= tol < 10; absent or [] means
%               1e-11.  One real number, refused like N1 otherwise (not
%               truncated).  The working tolerance eps = tol/10 fixes the
%               Gaussian's rate tau = pi^2/(-2*log(eps)) and its half-width
%               w = floor(sqrt(-log(eps)/tau)) grid points (w = 12 at the
%               default).  The gridding runs in single precision when
%               tol >= 1e-7, N1 and N2 are below 2^24 and floats can carry
%               data: the largest magnitude of its real and imaginary
%               parts lies within [2^-64, 2^64] (data that is all zero or
%               holds a NaN or an Inf counts as carried, since the result
%               is exact or non-finite either way); otherwise in double
%               precision, whatever the tol.
%   Single arguments are converted exactly to double: F is double, with the
%   bits of the call on double() of the same arguments.  F is complex, but
%   Octave turns a complex result whose imaginary parts are all zero into a
%   real array, so iscomplex(F) may be false.
%
%   Conventions of the field, mapped onto xi (N the size along that axis):
%     k in cycles per field of view (MRI k-space, -N/2 <= k < N/2): xi = k;
%     normalised frequency, -0.5 <= k < 0.5:                       xi = N*k;
%     radians, -pi <= omega < pi:                       xi = N*omega/(2*pi).
%   The true adjoint of nufft2_forward is N1*N2 * nufft2_adjoint.  A wrong
%   convention gives no error, only a wrong image: passing normalised or
%   radian coordinates unconverted gave gridding reconstructions of a
%   128 x 128 phantom with relative errors 0.91 and 0.90 (0.16 with the
%   right coordinates; scripts/accuracy_conventions.m).
%
%   Accuracy, measured against exact sums by scripts/accuracy (sizes from
%   1 x 1 to 65536 wide, 10^4 points over three periods, the worst of four
%   draws per size): the largest error relative to max(abs(F(:))) is
%     double precision, 1e-12 <= tol < 1     between 0.2*tol and 16*tol, by
%                      where tol falls between two half-widths w: 3.9e-11
%                      at the default, 7.4e-8 at tol = 9.9e-8;
%     double precision, 1e-20 <= tol < 1e-12 5.5e-13 to 3.5e-11 (rounding,
%                      magnified by the deconvolution): no better than
%                      about 5.5e-13, reached near tol = 5e-15;
%     single precision, 1e-7 <= tol < 1      the double-precision error at
%                      that tol or the rounding of floats, the larger; the
%                      rounding is at most max(2e-5, 3.5e-8 * max(N1, N2)),
%                      a bound with a margin over what was measured:
%                      1.3e-5 on grids up to 64 wide, 9.9e-5 at 4096 wide,
%                      1.8e-3 at 65536 wide.  Very many points per grid
%                      cell raise the adjoint's rounding further (2.4e-5
%                      with 4e5 points on a 3 x 2 grid);
%     either path, tol >= 1                  no accuracy: 0.15 at 1, 1.4 at
%                      5, 1.3e3 times the largest value at 9.99.
%   Where the single-precision path is taken and its expected error exceeds
%   10*tol or reaches it (tol <= 2e-6 on any grid, tol = 1e-5 on grids
%   wider than 2857), the call warns with the identifier
%   gaussgrid:nufft2_adjoint:singlePrecisionAccuracy, stating the expected
%   error of the float rounding; at tol >= 1 the same warning says that
%   there is no accuracy and how large the error grows near tol = 10.
%   warning('off', id) silences it.  It warns once per
%   load of the module: clear nufft2_adjoint shows it again (a function
%   handle to the module keeps it loaded).  A tol below 1e-7 selects double
%   precision.  The results are the same either way.
%
%   Errors, each with the identifier gaussgrid:nufft2_adjoint:<kind>
%   (Octave prefixes the message with 'nufft2_adjoint: '; those about the
%   arguments are raised before anything is allocated):
%     tooManyOutputs   2 outputs were requested, but there is only one:
%                        F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])
%     missingArgument  Input format: [xi1, xi2, data, N1, N2]
%     tooManyInputs    7 arguments were given, but nufft2_adjoint takes at
%                        most 6: F = nufft2_adjoint(xi1, xi2, data, N1, N2
%                        [, tol])
%     badType          xi1 must be a full (non-sparse) double or single
%                        array (got a m x n c array)       (xi2, data alike)
%                      N1 must be a real numeric scalar (got a m x n c
%                        array)           (N2, tol alike; logical, sparse)
%     notScalar        N1 must be a scalar (got a m x n array)
%                        (N2, tol alike; when N1 has two elements the
%                        message adds that N1 and N2 are two separate
%                        arguments)
%     sizeMismatch     Inconsistent size of positions and data: xi1 has k1
%                        elements (m x n), xi2 has k2 (m x n)
%                      Inconsistent size of positions and data: K = k
%                        points, data m x n
%                        data has neither K elements nor K rows.  A hint
%                        follows where data looks transposed (C x K), or
%                        where xi1 looks like a K x 2 trajectory.
%     badDimensions    data must be a vector of numel(xi1) samples or a
%                        numel(xi1) x C matrix of C columns; it has n
%                        dimensions
%     complexArgument  xi1 must be real, but it is complex (the imaginary
%                        part of element k is v); pass real(k), imag(k) as
%                        xi1, xi2 for positions stored as k = xi1 + 1i*xi2
%                      N1 must be real, but it is complex (imaginary part
%                        v); pass real(N1) if its real part is meant
%                        (N2, tol alike)
%     notFinite        xi1 must contain only finite values   (xi2 alike)
%     badSize          N1 must be a finite number of at least 1 (got v)
%                        (N2 alike)
%     tooLarge         N1 = v is too large for a 32-bit grid  (N1 >= 2^30)
%                      N1 = n1 and N2 = n2 are too large: the 2*N2 x 2*N1
%                        grid must have fewer than 2^31 elements
%                      xi1 has m x n elements; at most 2147483647 are
%                        supported                      (xi2, data alike)
%     badTol           tol must be a finite number with 0 < tol < 10 (got v)
%                      tol = v is below 1e-20: double precision cannot
%                        deliver more than about 1e-13; results would be
%                        less accurate than at the default
%     outOfMemory      out of memory for n positions
%                      out of memory for the M x N oversampled grid
%                      out of memory converting single values to double
%                        (under Octave an allocation that fails raises
%                        Octave's own error instead, "failed to allocate
%                        ... bytes" or the like, without this identifier)
%   A batch of C columns holds at most two 2*N2 x 2*N1 grids at a time, as
%   one column does, and the factors of the K points (64 bytes a point).
%     hostFunction     only if a host function misbehaves (say a user
%                      function of the same name earlier on the path):
%                      the host's ifft2 returned a m x n c array; expected
%                        2*N2 x 2*N1 double    (fftshift alike; c the
%                        class, and an array of more than two dimensions
%                        shows them all), followed by where the host's
%                        which finds the function: "(ifft2 is /home/u/ifft2.m,
%                        as which('ifft2') finds it)", the file to rename
%                      the host's ifft2 returned nothing; expected 2*N2 x
%                        2*N1 double (and where which finds it)
%                      the host's ifft2 failed (status s)  (fftshift alike)
%   A host function that raises an error ends the call with its own
%   message.  Whatever ends the call, it leaves no memory behind.
%
%   Threads: F has the same bits for every thread count of the module (a
%   threaded build, the default, splits large calls across up to
%   OMP_NUM_THREADS threads, never more than the processors; in a forked
%   process a call runs on its calling thread).  The host's ifft2 is not
%   covered: Octave's FFT threads follow OMP_NUM_THREADS as well and may
%   change the last bits for some sizes; fftw('threads', n) pins them.
%
%   Example: compare with the direct sum
%     K = 300;  N1 = 16;  N2 = 12;
%     xi1 = (rand(K, 1) - 0.5) * N1;  xi2 = (rand(K, 1) - 0.5) * N2;
%     d = randn(K, 1) + 1i * randn(K, 1);
%     F = nufft2_adjoint(xi1, xi2, d, N1, N2);
%     [ii, jj] = meshgrid((0:N1-1) - floor(N1/2), (0:N2-1) - floor(N2/2));
%     E = zeros(N2, N1);
%     for k = 1:K
%       E = E + d(k) * exp(2i*pi*(jj*xi2(k)/N2 + ii*xi1(k)/N1));
%     end
%     E = E / (N1*N2);
%     max(abs(F(:) - E(:))) / max(abs(E(:)))      % about 1e-11
%
%   See also nufft2_forward.

% This file holds the help text; the compiled module of the same name
% beside it takes precedence when it is there.
error('gaussgrid:missingModule', ...
      'nufft2_adjoint: the compiled module is missing; build it and put it beside this file');
end

%!function E = direct_sum (xi1, xi2, d, N1, N2)
%!  [ii, jj] = meshgrid ((0:N1-1) - floor (N1/2), (0:N2-1) - floor (N2/2));
%!  E = zeros (N2, N1);
%!  for k = 1:numel (d)
%!    E += d(k) * exp (2i*pi*(jj*xi2(k)/N2 + ii*xi1(k)/N1));
%!  end
%!  E /= N1*N2;
%!endfunction

%!test
%! ## A batch of three columns: each page is its own call, bit for bit.
%! xi1 = [0.3; -2.5; 4];  xi2 = [1; 0.25; -3];  d = [1 2i 3; -1 0.5 2; 4 1 -1i];
%! F = nufft2_adjoint (xi1, xi2, d, 8, 6);
%! assert (size (F), [6, 8, 3]);
%! for c = 1:3
%!   assert (isequal (F(:, :, c), nufft2_adjoint (xi1, xi2, d(:, c), 8, 6)));
%! end

%!test
%! ## N1, N2, tol ([]: default), bound on the relative error
%! cases = {16, 12, [], 1e-10;  15, 9, [], 1e-10;  16, 12, 1e-5, 1e-5;
%!          16, 12, 1e-7, 1e-5};
%! rand ("seed", 1);  randn ("seed", 1);
%! for n = 1:rows (cases)
%!   [N1, N2, tol, bound] = cases{n, :};
%!   xi1 = [(rand(150, 1) - 0.5) * 2 * N1; -N1/2; N1/2];
%!   xi2 = [(rand(150, 1) - 0.5) * 2 * N2; N2/2; -N2/2];
%!   d = randn (152, 1) + 1i * randn (152, 1);
%!   F = nufft2_adjoint (xi1, xi2, d, N1, N2, tol);
%!   E = direct_sum (xi1, xi2, d, N1, N2);
%!   assert (size (F), [N2, N1]);
%!   assert (max (abs (F(:) - E(:))) / max (abs (E(:))) < bound);
%! end

%!test
%! ## Whole periods change nothing beyond rounding; shapes do not matter.
%! xi1 = (rand (4, 5) - 0.5) * 8;  xi2 = (rand (1, 20) - 0.5) * 6;
%! d = randn (20, 1);
%! F = nufft2_adjoint (xi1, xi2, d, 8, 6);
%! G = nufft2_adjoint (xi1(:) + 3*8, xi2(:) - 2*6, d.', 8, 6);
%! assert (G, F, 1e-13 * max (abs (F(:))));

%!assert (nufft2_adjoint ([], [], [], 8, 6), zeros (6, 8))

%!error <Input format: \[xi1, xi2, data, N1, N2\]> nufft2_adjoint (1, 2, 3, 4)
%!error <Inconsistent size of positions and data> nufft2_adjoint (1:3, 1:3, ones (4, 2), 8, 6)
%!error <Inconsistent size of positions and data> nufft2_adjoint (1:10, 1:10, 1:9, 4, 4)
%!error <Inconsistent size of positions and data> nufft2_adjoint (1:10, 1:9, 1:10, 4, 4)
%!error <data must be a full \(non-sparse\) double or single array> nufft2_adjoint (1, 2, int8 (3), 4, 4)
%!error <xi1 must be real> nufft2_adjoint (1i, 2, 3, 4, 4)
%!assert (nufft2_adjoint (single (0.5), 2, single (3), 4, 4), nufft2_adjoint (0.5, 2, 3, 4, 4))
%!error <xi1 must contain only finite values> nufft2_adjoint (NaN, 2, 3, 4, 4)
%!error <N1 must be a finite number of at least 1> nufft2_adjoint (1, 2, 3, 0, 4)
%!error <N2 must be a real numeric scalar> nufft2_adjoint (1, 2, 3, 4, [])
%!error <tol must be a finite number with 0 < tol < 10> nufft2_adjoint (1, 2, 3, 4, 4, 10)
